#pragma once
// The standard error box's texts: the message as shown and the caption.
#include <QString>
#include <exception>
#include <string>

namespace imgrectify {

// The message with a full stop appended when its last character's code is above that of the
// full stop ("...无法矫正" gets one; "...(12 x 0)" and "...file." do not).
QString MessageWithFullStop(const std::string& message);

// What the error box says about a failure: its message from the message table in the window's
// language, with the full-stop rule above.
QString ErrorBoxMessage(const std::exception_ptr& failure);

// The caption from the program file's path: its name up to the first full stop, the first letter
// as it is and every later letter in lower case ("/usr/bin/ImgRectify.bin" gives "Imgrectify").
QString ErrorBoxCaption(const QString& programPath);

}  // namespace imgrectify
