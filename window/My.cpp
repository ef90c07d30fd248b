#include "My.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "Alphabet.h"
#include "Ansi.h"
#include "AtomicFile.h"
#include "CurrentWord.h"
#include "DataFolder.h"
#include "DictionaryLoad.h"
#include "FileLock.h"
#include "Grid.h"
#include "Group.h"
#include "InputSettings.h"
#include "LayoutFile.h"
#include "Learnt.h"
#include "Mat.h"
#include "MButton.h"
#include "MyDescription.h"
#include "Predict.h"
#include "PredictSettings.h"
#include "RegularFile.h"
#include "Scanning.h"
#include "Sender.h"
#include "Sending.h"
#include "Settings.h"
#include "Speech.h"
#include "SpokenEcho.h"
#include "SpokenText.h"
#include "TextHistory.h"
#include "TextReader.h"
#include "TextSaver.h"
#include "Timeline.h"
#include "Timer.h"
#include "Trie.h"
#include "UserFolders.h"
#include "Zoom.h"

TForm1* Form1 = nullptr;

// The upstream source the Debian word-list package names in its copyright file.
const char* const DictionarySource = "http://download.documentfoundation.org/libreoffice";

TForm1::TForm1() { Build(); }

void TForm1::TakeSettings(const TSettings& settings, const std::string& save) {
  SettingsProblems = settings.Problems();
  Keep = {save, settings.Number("save-delay"), settings.On("continue"), settings.Text("save") == "auto"};
  Scan = ScanSettingsOf(settings);
  ReturnToLetters = settings.On("return-to-letters");
  Echo = EchoOf(settings);
  Predict = PredictSettingsOf(settings);
  ScanCues = Scan.mode != TScanSettings::Mode::Off && ScanCuesOf(settings);
  Extras = ExtraKeysNamed(settings.Names("extra"));
}

TForm1::~TForm1() {
  sendTimer_.reset();
  learnTimer_.reset();
  Sender.reset();
  echo_.reset();
  Speech.reset();  // its thread ends before the window it reports to
  if (scanner_) Application->Door().SetTaker(nullptr);
  scanner_.reset();
  scanSurface_.reset();
  if (KeyboardGroup == keyboard_.get()) KeyboardGroup = nullptr;
}

// ---- Building the window from its description ----

namespace {
TControl* CreateControl(TControlKind kind, TControl* owner) {
  switch (kind) {
    case TControlKind::Button: return new TButton(owner);
    case TControlKind::GroupBox: return new TGroupBox(owner);
    case TControlKind::Label: return new TLabel(owner);
    case TControlKind::Memo: return new TMemo(owner);
    case TControlKind::ListBox: return new TListBox(owner);
    case TControlKind::Form: break;
  }
  return nullptr;
}

void ApplyEditorSettings(TMemo* memo, const ControlDescription& d) {
  memo->SetReadOnly(d.readOnly);
  memo->SetHideSelection(d.hideSelection);
  memo->SetScrollBars(d.verticalScrollBar ? TScrollStyle::ssVertical : TScrollStyle::ssNone);
  if (d.lines) {
    // The lines go to the editor's face as one text: each line on its own would lay the text out again.
    memo->Lines()->BeginUpdate();
    for (const char* const* line = d.lines; *line; ++line) memo->Lines()->Add(Ansi(*line));
    memo->Lines()->EndUpdate();
  }
  memo->SetSelStart(0);
}
}  // namespace

void TForm1::Build() {
  const WindowDescription& w = MyDescription;
  SetPixelsPerInch(w.pixelsPerInch);
  TFont font;
  font.Name = w.fontName;
  font.Height = -Scale(-w.fontHeight);
  SetFont(font);
  SetCaption(Ansi(w.caption));
  SetBounds(w.left, w.top, Scale(w.clientWidth), Scale(w.clientHeight));
  SetBorderStyle(TBorderStyle::bsSingle);
  SetMinimizable(true);
  SetColor(w.color);

  std::map<std::string, TControl*> byName;
  for (int i = 0; i < w.controlCount; ++i) {
    const ControlDescription& d = w.controls[i];
    TControl* control = CreateControl(d.kind, this);
    TWinControl* parent = d.parent ? static_cast<TWinControl*>(byName.at(d.parent)) : this;
    control->SetBounds(Scale(d.left), Scale(d.top), Scale(d.width), Scale(d.height));
    control->SetParent(parent);
    if (d.ownFont) control->SetFont(font);
    control->SetTabStop(d.tabStop);
    control->SetEnabled(d.enabled);
    control->SetCaption(Ansi(d.caption));
    if (auto* memo = dynamic_cast<TMemo*>(control)) ApplyEditorSettings(memo, d);
    if (auto* list = dynamic_cast<TListBox*>(control)) list->SetItemHeight(Scale(d.itemHeight));
    if (Screen->Zoom() != 1 && (d.name == std::string("TEXT") || d.name == std::string("WORDS"))) EnlargeLetters(control, d);
    BindHandlers(control, d);
    byName[d.name] = control;
    built_.push_back(control);
  }
  Keys = static_cast<TGroupBox*>(byName.at("Keys"));
  TEXT = static_cast<TMemo*>(byName.at("TEXT"));
  WORDS = static_cast<TListBox*>(byName.at("WORDS"));
  Info = static_cast<TLabel*>(byName.at("Info"));
  PTEXT = static_cast<TGroupBox*>(byName.at("PTEXT"));
  PWORDS = static_cast<TGroupBox*>(byName.at("PWORDS"));
  Task = static_cast<TMemo*>(byName.at("Task"));
  if (w.onActivate) OnActivate = Bind(this, &TForm1::FormActivate);
}

// The text and the word list are what is read from afar: at a zoom their letters grow faster than the
// window (LetterZoom), a list's lines with them.
void TForm1::EnlargeLetters(TControl* control, const ControlDescription& d) {
  const WindowDescription& w = MyDescription;
  double letters = LetterZoom(Screen->Zoom()) * Screen->UnzoomedPixelsPerInch() / w.pixelsPerInch;
  TFont font;
  font.Name = w.fontName;
  font.Height = -static_cast<int>(std::lround(-w.fontHeight * letters));
  control->SetFont(font);
  if (auto* list = dynamic_cast<TListBox*>(control)) list->SetItemHeight(static_cast<int>(std::lround(d.itemHeight * letters)));
}

void TForm1::AllowResizing() {
  const WindowDescription& w = MyDescription;
  auto unzoomed = [&](int design) {
    return static_cast<int>(std::lround(double(design) * Screen->UnzoomedPixelsPerInch() / w.pixelsPerInch));
  };
  SetBorderStyle(TBorderStyle::bsSizeable);
  SetMinimumSize(unzoomed(w.clientWidth), unzoomed(w.clientHeight));
  OnResize = Bind(this, &TForm1::FormResize);
}

void TForm1::FormResize(TObject* Sender) {
  Screen->SetZoom(FitZoom(ClientWidth(), ClientHeight(), Screen->UnzoomedPixelsPerInch()));
  LayOut();
}

// As Build lays the window out, at the zoom of now: the controls' bounds and fonts, then the keys in
// their cells on the keyboard's new frame. The caret, the focus and the text stay as they are.
void TForm1::LayOut() {
  const WindowDescription& w = MyDescription;
  TFont font;
  font.Name = w.fontName;
  font.Height = -Scale(-w.fontHeight);
  SetFont(font);
  const int dx = std::max(0, (ClientWidth() - Scale(w.clientWidth)) / 2);
  const int dy = std::max(0, (ClientHeight() - Scale(w.clientHeight)) / 2);
  for (int i = 0; i < w.controlCount; ++i) {
    const ControlDescription& d = w.controls[i];
    TControl* control = built_[i];
    if (d.ownFont) control->SetFont(font);
    if (auto* list = dynamic_cast<TListBox*>(control)) list->SetItemHeight(Scale(d.itemHeight));
    if (d.name == std::string("TEXT") || d.name == std::string("WORDS")) EnlargeLetters(control, d);
    int left = Scale(d.left) + (d.parent ? 0 : dx), top = Scale(d.top) + (d.parent ? 0 : dy);
    int width = Scale(d.width), height = Scale(d.height);
    // A label is as large as its caption in its new font, wrapped in the room its new place leaves it.
    if (d.kind == TControlKind::Label) {
      control->SetBounds(left, top, control->Width(), control->Height());
      control->Peer().MeasureCaption(control->Caption(), width, height);
    }
    control->SetBounds(left, top, width, height);
  }
  if (keyboard_) keyboard_->PlaceKeys();
}

void TForm1::BindHandlers(TControl* control, const ControlDescription& d) {
  const std::map<std::string, TNotifyEvent> notify = {{"WORDSEnter", Bind(this, &TForm1::WORDSEnter)}};
  const std::map<std::string, TKeyEvent> keys = {
      {"TEXTKeyDown", Bind(this, &TForm1::TEXTKeyDown)},
      {"TEXTKeyUp", Bind(this, &TForm1::TEXTKeyUp)},
      {"WORDSKeyDown", Bind(this, &TForm1::WORDSKeyDown)},
  };
  if (d.onEnter) control->OnEnter = notify.at(d.onEnter);
  if (d.onKeyDown) control->OnKeyDown = keys.at(d.onKeyDown);
  if (d.onKeyUp) control->OnKeyUp = keys.at(d.onKeyUp);
}

// ---- Start-up ----

namespace {
void AddProblem(AnsiString& problems, const AnsiString& problem) {
  if (problem.empty()) return;
  if (!problems.empty()) problems += "\n\n";
  problems += problem;
}
}  // namespace

void TForm1::FormActivate(TObject* Sender) {
  TimelineMark("activated");
  // A working folder whose set.inf gives no keyboard at all borrows the installed one: without keys a
  // five-key user could not even close the window.
  AnsiString layoutNote;
  std::string layouts = ChooseLayoutFile("set.inf", InstalledLayoutFile(), Keys->Width(), Keys->Height(), layoutNote,
                                         static_cast<int>(Extras.size()));
  keyboard_ = std::make_unique<Group>(Keys, layouts, TEXT, WORDS, this, Extras,
                                      [this](KeyRole role) { ECommand(role); });
  KeyboardGroup = keyboard_.get();
  keyboard_->returnToLetters = ReturnToLetters;
  // A set that names itself says so in the title, so that its window is told from the others'.
  if (!keyboard_->title.empty()) SetCaption(Ansi(MyDescription.caption) + Ansi(" — ") + keyboard_->title);
  if (Predict.cursor) PredictCursor(*keyboard_, *TEXT);
  TimelineMark("keyboard built");
  // A kept text goes on where it was left; leftovers of a write that was cut short go.
  std::string textFile = "text.txt";
  bool continued = false;
  if (!Keep.save.empty()) {
    RemoveLeftoverTemporaries(Keep.save);
    continued = Keep.continueText && std::filesystem::exists(Keep.save);
    if (continued) textFile = Keep.save;
  }
  // The program's own kept text never starts as the demo text: the first start is an empty page.
  const bool blank = Keep.own && !continued;
  TextFileRead text = blank ? TextFileRead{TTextEncoding::Utf8} : LoadText(TEXT, textFile);
  TextEncoding = text.encoding;
  std::error_code unused;
  if (!blank && !Keep.save.empty() && text.refusal == TFileRefusal::None &&
      (Keep.continueText || std::filesystem::equivalent(textFile, Keep.save, unused)))
    KeepLastLineOpen(TEXT, textFile);
  AnsiString keepNote;
  if (!Keep.save.empty()) {
    TextFormat format = FormatOf(blank ? Keep.save : textFile, text.encoding);
    // Only a code page 1251 text can be written again at once without a change: every byte of it has
    // its character in the editor, while a UTF-8 file may hold some the editor cannot.
    const bool rewrite = Keep.own && format.encoding == TTextEncoding::Cp1251;
    if (Keep.own) format.encoding = KeptEncoding(format.encoding);
    keepNote = StartSaving(format);
    if (rewrite && continued && saver_) {
      saver_->Changed(Now());
      ScheduleSave();
    }
  }
  TimelineMark("text read");
  // The speech service gets ready while the dictionary is waited for, so that a missing one is known
  // by the time the problems are said.
  if (Speech && WantsSpeech()) Speech->Start();
  // The dictionary may still be loading on its own thread: the window waits for it only here, where
  // its counts are needed.
  BuildAlphabet();
  LoadDictionary();
  TimelineMark("dictionary there");
  const AnsiString learnNote = Predict.learn ? StartLearning() : AnsiString();
  Info->SetCaption(StatisticsText());
  TimelineMark("Info filled");
  StartScanning();
  StartSpeaking();
  StartSending();

  // What could not be used is said once, after everything that could be used is in place.
  AnsiString problems;
  std::string settingsLines;
  for (const std::string& line : SettingsProblems) settingsLines += (settingsLines.empty() ? "" : "\n") + line;
  AddProblem(problems, Ansi(settingsLines));
  AddProblem(problems, layoutNote);
  AddProblem(problems, keepNote);
  AddProblem(problems, learnNote);
  AddProblem(problems, keyboard_->error);
  if (TFileRefusal refusal = CheckRegularFile("dictionary.txt", kDataFileLimit); IsWrongKind(refusal))
    AddProblem(problems, RefusedFileMessage("dictionary.txt", refusal));
  if (DictionaryLinesLeftOut > 0)
    AddProblem(problems, Ansi("Словарь dictionary.txt не поместился целиком: пропущено строк: ") +
                             std::to_string(DictionaryLinesLeftOut) + ".");
  if (DictionaryUnmappedLine > 0)
    AddProblem(problems, UnmappedMessage("dictionary.txt", DictionaryUnmappedLine) +
                             Ansi(" Слова кончаются перед такими знаками."));
  if (text.unmappedLine > 0) AddProblem(problems, UnmappedMessage(textFile, text.unmappedLine));
  if (IsWrongKind(text.refusal)) AddProblem(problems, RefusedFileMessage(textFile, text.refusal));
  if (speechTimer_) AddProblem(problems, Ansi(Speech->TakeProblem()));
  if (!problems.empty()) Application->ShowException(Exception(problems));
}

// The scanner takes its switches at the input door and starts at the door's next tick; without a
// keyboard there is nothing to scan.
void TForm1::StartScanning() {
  if (Scan.mode == TScanSettings::Mode::Off || keyboard_->count == 0) return;
  scanSurface_ = std::make_unique<TWindowScan>(this, keyboard_.get(), TEXT, WORDS, ScanCues ? Speech.get() : nullptr,
                                               Echo == TEcho::Word, Scan.mode == TScanSettings::Mode::Two);
  TScanSettings scan = Scan;
  scan.guesses = Predict.scan;
  scanner_ = std::make_unique<TScanner>(scan, *scanSurface_);
  Application->Door().SetTaker(scanner_.get());
}

// ---- Learning the user's words ----

// Not on every press: the file is written at most this often (ms) while words are learnt.
constexpr int kLearnDelay = 5000;

AnsiString TForm1::StartLearning() {
  if (LearntFile.empty()) return {};
  learnt_ = std::make_unique<TLearnt>(LearntFile, kLearnDelay);
  AnsiString note = learnt_->Start();
  learnTimer_ = std::make_unique<TTimer>(Bind(this, &TForm1::LearnDue));
  // Learning comes first, so that the cursor's guess after a space already counts the word it ended.
  for (Mat* layout : keyboard_->layouts)
    layout->typed = [this, then = std::move(layout->typed)] {
      LearnTyped();
      if (then) then();
    };
  return note;
}

void TForm1::LearnTyped() {
  int end = -1;
  AnsiString word = EndedWord(TEXT->Text(), TEXT->SelStart() + TEXT->SelLength(), end);
  if (!word.empty() && learnt_->Learn(word, end, Now())) ScheduleLearning();
}

void TForm1::LearnDue(TObject* Sender) {
  learnt_->Tick(Now());
  ScheduleLearning();
  std::string problem = learnt_->TakeProblem();
  if (!problem.empty()) Application->ShowException(Exception(Ansi(problem)));
}

void TForm1::ScheduleLearning() {
  if (std::optional<TClock> due = learnt_->Due())
    learnTimer_->StartAt(*due);
  else
    learnTimer_->Stop();
}

// ---- Saying the text ----

bool TForm1::WantsSpeech() const {
  return Echo != TEcho::Off || ScanCues || std::find(Extras.begin(), Extras.end(), KeyRole::Speak) != Extras.end();
}

// The echo starts after the text is read: nothing the window starts with is said.
void TForm1::StartSpeaking() {
  if (!Speech || !WantsSpeech()) return;
  if (Echo != TEcho::Off) {
    echo_ = std::make_unique<TSpokenEcho>(Echo, *Speech, TEXT->Text());
    TEXT->OnChange = Bind(this, &TForm1::TEXTChange);
  }
  speechTimer_ = std::make_unique<TTimer>(Bind(this, &TForm1::SpeechDue));
  WatchSpeech();
}

// While the service works on a request, the window looks every so often for a problem to say; a key
// press never waits for it, nor asks the service's thread anything: it only starts the look.
constexpr TClock kLookForSpeechProblems = 100;

void TForm1::WatchSpeech() {
  // Cues go out at every step of the scan, which does not tell the window: it looks all the while.
  if (Speech->Busy() || ScanCues) speechTimer_->StartAt(Now() + kLookForSpeechProblems);
}

void TForm1::SpeechAsked() { speechTimer_->StartAt(Now() + kLookForSpeechProblems); }

void TForm1::SpeechDue(TObject* Sender) {
  std::string problem = Speech->TakeProblem();
  WatchSpeech();
  if (!problem.empty()) Application->ShowException(Exception(Ansi(problem)));
}

// ---- The extra command keys ----

void TForm1::ECommand(KeyRole role) {
  switch (role) {
    case KeyRole::Speak: SpeakSentence(); break;
    case KeyRole::New: PutTextAside(); break;
    case KeyRole::Send: SendText(); break;
    default: break;  // the keyboard does the others itself
  }
}

// The key says the sentence at the caret; pressed while the voice still speaks, it stops it.
void TForm1::SpeakSentence() {
  if (!speechTimer_) return;
  if (Speech->Speaking()) {
    Speech->Stop();
  } else {
    std::string sentence = SpokenSentence(TEXT->Text(), TEXT->SelStart() + TEXT->SelLength());
    if (sentence.empty()) return;
    Speech->Say(sentence);
  }
  SpeechAsked();
}

// A new text: the one in the editor goes to the history first, and only once it is there is the editor
// emptied, so that nothing typed is ever lost; when the history cannot take it, the text stays.
void TForm1::PutTextAside() {
  if (TEXT->Text().empty()) return;
  std::string error;
  std::string path = HistoryPath(SavedIn(), error);
  TextFormat format = saver_ ? saver_->Format() : TextFormat{TTextEncoding::Utf8, false};
  if (path.empty() || !AppendToHistory(path, TEXT->Text(), Ansi("новый текст"), format, error)) {
    Application->ShowException(Exception(Ansi("Текст не отложен: его не удалось добавить в историю текстов (" +
                                              error + "). Он остаётся в окне.")));
    return;
  }
  TEXT->Select(0, static_cast<int>(TEXT->Text().size()));
  TEXT->SetSelText(AnsiString());
  SelectCurrentWord(TEXT, WORDS);
}

// ---- Sending the text ----

// The desktop tells which window is active on a connection of its own; the window reads it every so
// often, so that the target's line is true by the time the user looks or listens.
constexpr TClock kFollowTarget = 250;

void TForm1::StartSending() {
  if (!Sender) return;
  sendTimer_ = std::make_unique<TTimer>(Bind(this, &TForm1::SendDue));
  sendTimer_->StartAt(Now() + kFollowTarget);
  ShowTarget();
}

void TForm1::SendDue(TObject* Sender) {
  if (this->Sender->Follow()) ShowTarget();
  sendTimer_->StartAt(Now() + kFollowTarget);
}

// The target's line stands under the statistics; a title too long for the window is cut. The send key
// is named by the same line, so that a screen reader says where the text goes as the key is reached,
// and hears it change while the key has the focus.
void TForm1::ShowTarget() {
  constexpr std::size_t kShownTitle = 24;
  std::string title = Sender->TargetTitle();
  if (CharacterCount(title) > kShownTitle) {
    std::size_t cut = 0;
    for (std::size_t n = 0; cut < title.size() && n < kShownTitle; ++n)
      do ++cut; while (cut < title.size() && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80);
    title = title.substr(0, cut) + "…";
  }
  const AnsiString line = Ansi(TargetLine(*Sender, title));
  Info->SetCaption(StatisticsText() + "\n" + line);
  for (Mat* layout : keyboard_->layouts)
    for (const std::vector<MButton*>& row : layout->keys)
      for (MButton* key : row)
        if (key && key->role == KeyRole::Send) key->SetAccessibleName(line);
}

void TForm1::SendText() {
  if (!Sender) return;
  std::string text = PlainText(TEXT->Text());
  if (text.empty()) return;
  std::string title = Sender->TargetTitle();
  // A kept text's history holds the message before it goes, once, even when the first try fails.
  if (saver_ && text != historyPending_) {
    std::string error;
    std::string path = HistoryPath(SavedIn(), error);
    if (path.empty() || !AppendToHistory(path, TEXT->Text(), Ansi(SentTo(*Sender, title)), saver_->Format(), error)) {
      Application->ShowException(Exception(Ansi("Текст не отправлен: его не удалось добавить в историю текстов (" +
                                                error + "). Он остаётся в окне.")));
      return;
    }
    historyPending_ = text;
  }
  TSendOutcome outcome = Sender->Send(text, SendEnter);
  ShowTarget();
  if (outcome.kind != TSendOutcome::TKind::Sent) {
    Application->ShowException(Exception(Ansi(SendProblem(outcome, title, CharacterCount(text)))));
    return;
  }
  historyPending_.clear();
  TEXT->Select(0, static_cast<int>(TEXT->Text().size()));
  TEXT->SetSelText(AnsiString());
  SelectCurrentWord(TEXT, WORDS);
}

// The trie built from the dictionary is kept among the user's caches; each start after the first maps it.
void StartLoadingData() { StartLoadingDictionary("dictionary.txt", UserFolder("XDG_CACHE_HOME", ".cache")); }

TextFileRead LoadText(TMemo* editor, const std::string& path) {
  TTextReader reader(path.c_str());
  AnsiString line;
  editor->Lines()->BeginUpdate();
  while (reader.ReadLine(line)) {
    std::size_t zero = line.find('\0');  // a zero byte ends the line's text
    if (zero != AnsiString::npos) line.resize(zero);
    editor->Lines()->Add(line);
  }
  editor->Lines()->EndUpdate();
  return {reader.Encoding(), reader.FirstUnmappedLine(), reader.Refusal()};
}

AnsiString StatisticsText() {
  return Ansi("Вершин в дереве: ") + std::to_string(NodeCount - 1) + ";\n" + Ansi("Слов в словаре: ") +
         std::to_string(WordCount) + ";\n" + Ansi("Словарь:") + "\n\"" + DictionarySource + "\"";
}

// ---- Keeping the text ----

void KeepLastLineOpen(TMemo* editor, const std::string& path) {
  // The text goes on where it was left: a file whose last line has no line end gives the editor none
  // either, or the text typed next would start on a line of its own that nobody typed.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in || in.tellg() <= 0) return;
  in.seekg(-1, std::ios::end);
  const AnsiString& text = editor->Text();
  if (in.get() == '\n' || text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) return;
  // Only the last two bytes go, so the editor's face is not given the whole text again.
  editor->Select(static_cast<int>(text.size()) - 2, 2);
  editor->SetSelText(AnsiString());
}

// The saver keeps the text where it was asked to, unless another running program keeps its own text
// there: then this one goes to a file of its own, and the window says so once.
AnsiString TForm1::StartSaving(TextFormat format) {
  std::string path = Keep.save;
  AnsiString note;
  saveLock_ = std::make_unique<TFileLock>(path);
  if (saveLock_->State() == TFileLock::TState::Taken) {
    std::string error;
    std::string apart = FileApart(path, error);
    if (apart.empty())
      return Ansi("Файл " + path + " уже сохраняет другая запущенная программа, а отдельный файл для этого текста " +
                  "сделать нельзя (" + error + "): этот текст не сохраняется.");
    note = Ansi("Файл " + path + " уже сохраняет другая запущенная программа. Чтобы не пропал ни один " +
                "текст, этот сохраняется в файл " + apart + ".");
    path = apart;
    saveLock_ = std::make_unique<TFileLock>(path);
  }
  saver_ = std::make_unique<TTextSaver>(path, format, Keep.delay, [this] { return TEXT->Text(); },
                                        TTextSaver::TRunOn::OwnThread);
  saveTimer_ = std::make_unique<TTimer>(Bind(this, &TForm1::SaveDue));
  TEXT->OnChange = Bind(this, &TForm1::TEXTChange);
  return note;
}

void TForm1::TEXTChange(TObject* Sender) {
  if (echo_ && echo_->Changed(TEXT->Text(), TEXT->SelStart() + TEXT->SelLength())) SpeechAsked();
  if (!saver_) return;
  saver_->Changed(Now());
  ScheduleSave();
}

void TForm1::SaveDue(TObject* Sender) {
  saver_->Tick(Now());
  ScheduleSave();
  std::string problem = saver_->TakeProblem();
  if (!problem.empty()) Application->ShowException(Exception(Ansi(problem)));
}

void TForm1::ScheduleSave() {
  if (std::optional<TClock> due = saver_->Due())
    saveTimer_->StartAt(*due);
  else
    saveTimer_->Stop();
}

std::string TForm1::FinishText() {
  // A failing write was said in the window when it started failing; the end tries once more.
  if (learnt_) {
    learnTimer_->Stop();
    learnt_->Flush(Now());
  }
  if (saver_) {
    saveTimer_->Stop();
    KeepFailure = saver_->Finish(RescueFolders());
    saveLock_.reset();  // the program's window is not destroyed before the process ends
    // A file of its own that nothing was ever saved in holds no text: it would only stand in the way.
    std::error_code unused;
    if (saver_->Path() != Keep.save && std::filesystem::file_size(saver_->Path(), unused) == 0)
      std::filesystem::remove(saver_->Path(), unused);
  }
  return PlainText(TEXT->Text());
}

const std::string& TForm1::SavedIn() const {
  static const std::string none;
  return saver_ ? saver_->Path() : none;
}

// ---- The editor and the word list ----

void TForm1::ReturnToKeyboard() {
  // Without a keyboard there is nowhere to return to; the focus stays where it is.
  if (keyboard_ && keyboard_->current >= 0) keyboard_->SwitchTo(keyboard_->current);
}

void TForm1::TEXTKeyUp(TObject* Sender, WORD& Key, TShiftState Shift) { SelectCurrentWord(TEXT, WORDS); }

void TForm1::TEXTKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  SelectCurrentWord(TEXT, WORDS);
  if (Key == VK_RETURN) ReturnToKeyboard();
}

void TForm1::WORDSEnter(TObject* Sender) {
  if (WORDS->ItemIndex() == -1 && WORDS->Items()->Count() > 0) WORDS->SetItemIndex(0);
}

void TForm1::WORDSKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  if (Key != VK_RETURN) return;
  AnsiString w = WORDS->Items()->Get(WORDS->ItemIndex());
  if (keyboard_ && keyboard_->current == kCapitalsLayout)
    for (char& c : w) c = static_cast<char>(ToUpper(static_cast<unsigned char>(c)));
  TEXT->SetSelText(w);
  if (learnt_ && learnt_->Learn(w, TEXT->SelStart() + TEXT->SelLength(), Now())) ScheduleLearning();
  if (echo_ && echo_->WordPutIn(TEXT->Text(), TEXT->SelStart() + TEXT->SelLength())) SpeechAsked();
  SelectCurrentWord(TEXT, WORDS);
  // Before the keyboard has the focus back, so that the focus moves once, to the key that waits.
  if (Predict.cursor && keyboard_) MoveToLikeliest(*keyboard_, *TEXT);
  ReturnToKeyboard();
}
