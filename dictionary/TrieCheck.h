// Whether the pools hold a trie exactly as building it from a text makes one, for pools filled from
// outside (an image of the trie): a file can carry a right checksum and still be made to slow every
// listing or to list what no dictionary holds. The chain heads are not taken from outside at all: the
// check makes them, link by link, as AddNode does.
#pragma once

#include <cstdint>

// Checks the pools' entries 0..nodeCount-1, every other entry and every chain head being zero, and on
// success enters every link in its chain as a build would have. What a build makes, and so what is
// checked:
//
// | Part            | As built                                                                      |
// |-----------------|-------------------------------------------------------------------------------|
// | entry 0         | zero in both pools                                                            |
// | node i, link i  | id i, link to node i; key = ChildKey(parent, letter) with a letter 0..33 that  |
// |                 | is the node's own; the root is node 1, child of 0 along 0; any other parent    |
// |                 | lies in 1..i-1; no two nodes share parent and letter                          |
// | chains          | link i's next is the newest older link of its bucket: each node once, in its   |
// |                 | own bucket, newest first                                                      |
// | child letters   | [childLow, childEnd) is exactly the span of the children's letters; 0, 0: none |
// | words           | isWord and capital 0 or 1, capital only on a word, the root no word, every     |
// |                 | leaf but the root a word, `wordCount` words in all                            |
//
// False, with the chain heads zero again, on the first thing that differs. It costs one pass over the
// used entries and a walk of each chain as it stands when its new link joins it.
bool CheckTrie(std::int32_t nodeCount, std::int32_t wordCount);

// Whether the counts pool's entries 0..nodeCount-1 are as a build makes them: 0 where no word ends (entry
// 0 and the root too), at least 1 where one does. Looks at the nodes' isWord only as bytes, so it may run
// before CheckTrie. Changes nothing.
bool CheckCounts(std::int32_t nodeCount);
