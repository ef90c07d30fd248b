// Loading the dictionary into the trie: at once, or early on a thread of its own while the window is
// built, from the text or from the image an earlier start kept (TrieImage.h). One load at a time: until
// the next LoadDictionary or ClearDictionary, which wait for an early load, nothing else may touch the
// trie, its counts or WordBuf.
#pragma once

#include <string>

// Creates a fresh root and enters the word of every line of the file (BuildTrieFromText). After
// StartLoadingDictionary of the same path it only waits for that load to end.
void LoadDictionary(const char* path = "dictionary.txt");

// Builds the alphabet and starts LoadDictionary(path) on a thread of its own, which keeps off the
// calling thread's core while it loads where there is another. Where no thread can be had, the next
// LoadDictionary loads the file itself. With an image folder the trie is read from the
// file's image there when it has a sound one; otherwise it is built from the text, a damaged image is
// removed, and a new image is written there a while after the load.
void StartLoadingDictionary(const char* path = "dictionary.txt", const std::string& imageFolder = "");

// Whether the trie was read from an image rather than built from the text.
bool DictionaryFromImage();

// Waits for the early load and for what its thread does afterwards (the image written), asking for
// that at once. Readers of the trie may read meanwhile.
void FinishLoadingDictionary();

// Back to the state before any loading (ResetTrie), after waiting for an early load. For tests and
// fuzzers; the program never calls it.
void ClearDictionary();
