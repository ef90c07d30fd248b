// One Qt application for a whole test executable (Qt allows only one), on the offscreen platform,
// with the error box replaced by a recorder so that no test can block on a box.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "QtPlatform.h"

class QtTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;
};

// What the error box was asked to show, as UTF-8 "title: message".
std::vector<std::string>& ShownErrors();
