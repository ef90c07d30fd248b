// Keeping the text: one save of a text of 1, 10 and 50 MB, in the two line-end formats, beside a bare
// copy of the same bytes (the floor any save pays), and the conversion alone. A save is linear when the
// ratio to the copy stays the same from 1 MB to 50 MB.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "Ansi.h"
#include "TextSaver.h"

namespace {

// `megabytes` MB of Russian prose in code page 1251 with CR LF breaks, as the editor holds it.
const AnsiString& Text(int megabytes) {
  static std::map<int, AnsiString> texts;
  AnsiString& text = texts[megabytes];
  if (!text.empty()) return text;
  const AnsiString line = Ansi("мама мыла раму, а папа читал газету\r\n");
  while (text.size() < static_cast<std::size_t>(megabytes) << 20) text += line;
  return text;
}

class Folder {
 public:
  Folder() {
    path_ = std::filesystem::temp_directory_path() / ("fivekeys-save-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  std::string File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond); }

void BM_CopyText(benchmark::State& state) {
  const AnsiString& text = Text(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    AnsiString copy = text;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CopyText)->Apply(Sizes);

// The editor's bytes as an LF file holds them, in code page 1251 and in UTF-8.
void BM_FileBytes(benchmark::State& state, TextFormat format) {
  const AnsiString& text = Text(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FileBytes(text, format).data());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_FileBytes, Cp1251Lf, TextFormat{TTextEncoding::Cp1251, false})->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FileBytes, Utf8Lf, TextFormat{TTextEncoding::Utf8, false})->Apply(Sizes);

// One whole save as the window makes it: the text taken from the editor, converted, written to a
// temporary file, synced and renamed over the kept file.
void BM_Save(benchmark::State& state, TextFormat format) {
  const AnsiString& text = Text(static_cast<int>(state.range(0)));
  Folder folder;
  TTextSaver saver(folder.File("kept.txt"), format, 0, [&] { return text; });
  TClock now = 0;
  for (auto _ : state) {
    saver.Changed(++now);
    saver.Tick(now);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_Save, Cp1251CrLf, TextFormat{TTextEncoding::Cp1251, true})->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Save, Cp1251Lf, TextFormat{TTextEncoding::Cp1251, false})->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
