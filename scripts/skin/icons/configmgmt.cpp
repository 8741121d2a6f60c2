// Icons of the configuration management page: transfer, save and restore, restart,
// main switch, row numbers and user-set pictures, row actions.
#include "SkinPaint.h"

namespace {
// Supplies the icons of the configuration page as one function registered with the shared icon
// list. Each icon takes the same path: badge() draws it at 48 pixels, scaled() shrinks it to
// between 20 and 32, and save() writes it into the folder passed in. Colour and glyph tell the
// icons apart, and two loops produce the numbered series.
const QColor kBlue(0x1e, 0x88, 0xe5);
const QColor kGreen(0x2e, 0x9d, 0x5b);
const QColor kOrange(0xef, 0x8a, 0x1f);
const QColor kRed(0xd9, 0x53, 0x4f);
const QColor kSlate(0x5f, 0x6b, 0x7a);
const QColor kDisabled(0xc8, 0xce, 0xd6);

// Constructing `reg` only stores the function; nothing is drawn until it is called. The lambda
// must stay without captures to convert to the plain function pointer IconSet takes.
skin::IconSet reg([](const QString& dir) {
    skin::save(skin::scaled(skin::badge(kBlue, QString(QChar(0x21E7))), 32), dir, "Icon_CfgMgmt_Export.png");
    skin::save(skin::scaled(skin::badge(kBlue, QString(QChar(0x21E9))), 32), dir, "Icon_CfgMgmt_Import.png");
    skin::save(skin::scaled(skin::badge(kGreen, QString(QChar(0x2713))), 24), dir, "Icon_CfgMgmt_Save.png");
    skin::save(skin::scaled(skin::badge(kSlate, QString(QChar(0x21B6))), 24), dir, "Icon_CfgMgmt_Restore.png");
    skin::save(skin::scaled(skin::badge(kOrange, QString(QChar(0x2302))), 24), dir, "Icon_CfgMgmt_Factory.png");
    skin::save(skin::scaled(skin::badge(kRed, QString(QChar(0x21BB))), 24), dir, "Icon_CfgMgmt_Restart.png");
    skin::save(skin::scaled(skin::badge(kBlue, QString(QChar(0x21C4))), 28), dir, "Icon_CfgMgmt_MainSwitch.png");
    skin::save(skin::scaled(skin::badge(kSlate, QString(QChar(0x2699))), 28), dir, "Icon_CfgMgmt_Setting.png");
    skin::save(skin::scaled(skin::badge(kBlue, QString(QChar(0x25A4))), 28), dir, "Icon_CfgMgmt_Config.png");
    skin::save(skin::scaled(skin::badge(kSlate, QString(QChar(0x270E))), 20), dir, "Icon_CfgMgmt_Rename.png");
    skin::save(skin::scaled(skin::badge(kRed, QString(QChar(0x2715))), 20), dir, "Icon_CfgMgmt_Delete.png");
    // Row actions that cannot be used now (the enabled configuration is not deleted).
    skin::save(skin::scaled(skin::badge(kDisabled, QString(QChar(0x270E))), 20), dir, "Icon_CfgMgmt_Rename_Disabled.png");
    // Uses the same glyph and size as the enabled icon, so swapping the two changes only the
    // colour.
    skin::save(skin::scaled(skin::badge(kDisabled, QString(QChar(0x2715))), 20), dir, "Icon_CfgMgmt_Delete_Disabled.png");
    skin::save(skin::scaled(skin::badge(kGreen, QStringLiteral("+")), 22), dir, "Icon_CfgMgmt_Add.png");
    skin::save(skin::scaled(skin::badge(kBlue, QStringLiteral("U")), 28), dir, "Icon_CfgMgmt_Tile.png");
    // The temporary byte array behind constData() lives until the whole save() statement ends, so
    // the name pointer stays valid during the call.
    for (int n = 1; n <= 8; ++n)
        skin::save(skin::scaled(skin::badge(kBlue, QString::number(n)), 22), dir,
                   QStringLiteral("Icon_CfgMgmt_Serial_%1.png").arg(n).toLatin1().constData());
    // Number 0 is the exception: a slate "D" stored as Icon_CfgMgmt_UserSet_0.png, while 1 to 6
    // are green digits.
    for (int n = 0; n <= 6; ++n)
        skin::save(
            skin::scaled(skin::badge(n == 0 ? kSlate : kGreen, n == 0 ? QStringLiteral("D") : QString::number(n)), 28),
            dir, QStringLiteral("Icon_CfgMgmt_UserSet_%1.png").arg(n).toLatin1().constData());
});
} // namespace
