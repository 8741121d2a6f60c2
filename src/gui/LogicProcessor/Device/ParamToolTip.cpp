/*
 * Builds an enumeration feature's tool tip as HTML in one pass: a head with the feature's
 * properties from the node, then a block for each entry. The label and value lambdas insert what
 * they get as it is, so camera texts have to be escaped before they are passed in. An entry's
 * display name comes from the device, so that line appears only when one is connected.
 */
#include "LogicProcessor/Device/ParamToolTip.h"

#include "LogicProcessor/Device/CameraDevice.h"
#include "Ostrakam/ParameterNode.h"
#include "Utils/Utils.h"

#include <cstring>

void paramNodeToolTip(const std::shared_ptr<CCameraDevice>& device, const Corvan::GenICam::CInternalParameterNode& node,
                      const std::vector<Corvan::GenICam::SEnumEntry>& entries, QString& out)
{
    using Corvan::GenICam::SEnumEntry;
    const QString B = QStringLiteral("<b><font color='#000000'>"), EB = QStringLiteral("</font></b>");
    const QString P = QStringLiteral("<font color = '#000000'>"), EP = QStringLiteral("</font>");
    const QString BR = QStringLiteral("<br>");
    auto text = [](const Corvan::Infra::CString& s) { return QString::fromUtf8(s.c_str()).toHtmlEscaped(); };
    auto label = [&](const char* l) { return P + QLatin1String(l) + EP; };
    auto value = [&](const QString& v) { return B + v + EB; };

    Corvan::Infra::CString displayName, description, name;
    node.getDisplayName(displayName);
    node.getDescription(description);
    node.getName(name);
    // A getter that leaves its argument untouched passes -1 on to the text functions, not an
    // undefined value.
    int32_t nameSpace = -1, visibility = -1;
    node.getNameSpace(nameSpace);
    node.getVisibility(visibility);
    Corvan::Infra::TVector<Corvan::Infra::CString> selectors;
    node.getSelectorsName(selectors);

    // Replaces whatever the caller had in out; the later steps append.
    out = value(text(displayName));
    if (!selectors.empty()) {
        QString joined;
        for (const auto& s : selectors)
            joined += text(s);
        out += BR + label("Selector: ") + value(joined);
    }
    out += BR + P + text(description) + EP + BR + BR;
    out += label("Feature Name: ") + value(text(name)) + BR;
    out += label("Type: ") + value(QStringLiteral("Enumeration")) + BR;
    out += label("Name Space: ") + value(nameSpaceText(nameSpace)) + BR;
    out += label("Visibility: ") + value(visibilityText(visibility)) + BR;
    out += label("Streamable: ") + value(boolText(node.isStreamable())) + BR + BR;
    // Asked once before the loop, so the entries all get the same set of lines even if the
    // connection changes meanwhile.
    const bool connected = device && device->isConnected();
    // Kept unescaped, like the symbol, for the lookup on the device: escaping first would turn
    // "A&B" into a different key.
    const QString feature = QString::fromUtf8(name.c_str());
    for (const SEnumEntry& e : entries) {
        // The length is bounded by the array, so a symbol that fills it without a NUL is not read
        // past its end.
        const QString symbol = QString::fromUtf8(e.symbol, int(strnlen(e.symbol, sizeof(e.symbol))));
        out += value(symbol.toHtmlEscaped()) + BR;
        out += label("Enum Entry Name: ") + value(symbol.toHtmlEscaped()) + BR;
        out += label("Enum Entry Value: ") + value(QString::number(e.value)) + BR;
        if (connected)
            out += label("Enum Display Name: ") + value(device->translateChildName(feature, symbol, true).toHtmlEscaped()) + BR;
        out += label("Name Space: ") + value(nameSpaceText(nameSpace)) + BR;
        out += label("Visibility: ") + value(visibilityText(visibility)) + BR + BR;
    }
}
