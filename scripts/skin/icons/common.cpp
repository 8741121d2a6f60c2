// Icons shared by several forms.
#include "SkinPaint.h"

namespace {
skin::IconSet reg([](const QString& dir) {
    skin::save(skin::badge(QColor(0xf5, 0x9e, 0x0b), QStringLiteral("!"), true), dir, "Icon_Common_Exclamation_Mark.png");
});
} // namespace
