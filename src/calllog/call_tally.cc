/*
 * Zeroes a tally, then raises the one flag that starts true.
 */
#include "calllog/call_tally.h"

void ResetTally(CallTally& tally) {
  tally = CallTally{};
  tally.FirstRecord = true;
}
