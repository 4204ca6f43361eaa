#pragma once
// The program's own pictures: the window icon and the three 16 x 16 button glyphs.
#include <QIcon>
#include <QPixmap>

namespace imgrectify {

// A wide-screen display between two loudspeakers, showing a blue sky with a flower; drawn at
// 16, 32, 48, 64 and 128 pixels square with transparency.
QIcon ProgramIcon();

// The glyphs, with the colour of each glyph's bottom-left pixel (white) drawn transparent.
QPixmap OpenGlyph();     // a green folder holding a photograph
QPixmap CorrectGlyph();  // a photograph turned at an angle
QPixmap SaveGlyph();     // a floppy disk with an orange label

}  // namespace imgrectify
