// A camera's message-channel event, parsed from its JSON text.
#pragma once

#include <QMap>
#include <QString>

struct SMsgChannelEvent {
    int evtID = 0;
    QString evtTime;
    QString evtName;
    QMap<QString, QString> evtContent;
};

// Parses the event text (a JSON object with "evtID", "evtTime", "evtName" and the
// object "evtContent"). False when the text is not a JSON object, or when
// "evtContent" has no members (the other fields are filled then). Numbers in the
// content become their whole-number part in decimal, texts are kept, other kinds
// are skipped.
bool parseMsgChannelText(const QString& text, SMsgChannelEvent& event);
