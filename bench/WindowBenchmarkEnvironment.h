#pragma once
// Made at the start of a window benchmark's main, before its QApplication: the window runs
// offscreen unless a display is given, and keeps its settings in a temporary folder of its own,
// so that every run starts as a first run and the user's remembered choices are neither read nor
// changed.
#include <QTemporaryDir>
#include <cstdlib>

namespace imgrectify::bench {

class TWindowBenchmarkEnvironment {
public:
    TWindowBenchmarkEnvironment() {
        if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        setenv("XDG_CONFIG_HOME", settings_.path().toLocal8Bit().constData(), 1);
    }

private:
    QTemporaryDir settings_;
};

}  // namespace imgrectify::bench
