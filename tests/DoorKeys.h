// The input door's numbers of the keys the tests name: the numbers the keys have on Linux, which the
// Windows backend gives its keys too, so that one settings file means the same keys on both systems.
// Written out here because the tests that run on both systems have no Qt to take them from.
#pragma once

constexpr int kKeyEscape = 0x01000000;
constexpr int kKeyTab = 0x01000001;
constexpr int kKeyReturn = 0x01000004;
constexpr int kKeyEnter = 0x01000005;  // the keypad's
constexpr int kKeyLeft = 0x01000012;
constexpr int kKeyRight = 0x01000014;
constexpr int kKeyDown = 0x01000015;
constexpr int kKeyF5 = 0x01000034;
constexpr int kKeySelect = 0x01010000;
constexpr int kKeyMediaPlay = 0x01000080;
constexpr int kKeyMediaNext = 0x01000083;
constexpr int kKeySpace = 0x20;
constexpr int kKey1 = 0x31;
constexpr int kKeyA = 0x41;
