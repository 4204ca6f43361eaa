#include "ork/StopRequest.h"

#include <utility>

namespace imgrectify {

namespace {

thread_local std::function<bool()> stopCheck;

}  // namespace

TStopScope::TStopScope(std::function<bool()> givenUp) : outer_(std::exchange(stopCheck, std::move(givenUp))) {}

TStopScope::~TStopScope() { stopCheck = std::move(outer_); }

std::function<bool()> StopCheckOfThisThread() { return stopCheck; }

}  // namespace imgrectify
