// Thread starts that tell when the system refused the thread (no memory or no
// thread left): QThread::start only warns then, and std::thread throws.
#pragma once

#include <QString>
#include <QThread>

namespace tavrin {

// Starts `thread`; false when no thread could be made (it then never runs).
bool startThread(QThread& thread, QThread::Priority priority = QThread::InheritPriority);

// What a reader's message says when a step of it could not get a thread or memory;
// `what` is the step ("the polling threads", "the image stream").
QString noResourcesText(const QString& what);

}  // namespace tavrin
