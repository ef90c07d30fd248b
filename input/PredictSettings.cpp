#include "PredictSettings.h"

TPredictSettings PredictSettingsOf(const TSettings& settings) {
  TPredictSettings predict;
  predict.cursor = settings.On("cursor");
  predict.scan = settings.Number("predict-scan");  // "scan" is [speech]'s, the earlier section
  predict.learn = settings.On("learn");
  return predict;
}
