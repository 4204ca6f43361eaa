#pragma once
// Long commands (Open, Correct, Save) run their work on a worker thread while the window keeps
// repainting but takes no input: the busy cursor shows at once, and past a moment a progress
// indicator in the status strip. The call returns when the work has ended, so the commands keep
// their order and their error boxes (an exception from the work is rethrown here).
#include <functional>

namespace imgrectify {

class TStatusStrip;

// The work must not touch widgets or anything the window changes meanwhile; it runs on its own
// copies (pictures are shared copy-on-write and only read).
void RunInBackground(TStatusStrip& strip, const std::function<void()>& work);

// True while a RunInBackground call is under way (the window then refuses to close).
bool BackgroundWorkRunning();

}  // namespace imgrectify
