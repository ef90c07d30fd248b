#include "PredictSettings.h"

TPredictSettings PredictSettingsOf(const TSettings& settings) {
  TPredictSettings predict;
  predict.cursor = settings.On("cursor");
  predict.scan = settings.Number("scan");
  return predict;
}
