#pragma once
// The program's own pictures: the window icon and the three 16 x 16 button glyphs.
#include <QIcon>
#include <QImage>
#include <QPixmap>

class QPainter;

namespace imgrectify {

// A wide-screen display between two loudspeakers, showing a blue sky with a flower; drawn at
// 16, 32, 48, 64 and 128 pixels square with transparency.
QIcon ProgramIcon();
// The same picture at any size, for the icon theme's files.
QImage ProgramIconImage(int size);
// Draws the icon into the square from (0, 0) to (ProgramIconUnits, ProgramIconUnits) of the
// painter's coordinates; the caller scales it.
inline constexpr double ProgramIconUnits = 128.0;
void PaintProgramIcon(QPainter& painter);

// The glyphs, with the colour of each glyph's bottom-left pixel (white) drawn transparent.
QPixmap OpenGlyph();     // a green folder holding a photograph
QPixmap CorrectGlyph();  // a photograph turned at an angle
QPixmap SaveGlyph();     // a floppy disk with an orange label

}  // namespace imgrectify
