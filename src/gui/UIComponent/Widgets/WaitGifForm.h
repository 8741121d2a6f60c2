// Embedded busy animation with a text, shown over video panes and the property tree.
#pragma once

#include <QWidget>

class QLabel;
class QMovie;

class CWaitGifForm : public QWidget {
    Q_OBJECT
public:
    explicit CWaitGifForm(QWidget* parent = nullptr);
    ~CWaitGifForm() override;

    // 0 connecting, 1 disconnecting, 2 loading properties; other types change nothing.
    void setWaitType(int type);
    QString text() const;
    QMovie* movie() const { return m_movie; }

private:
    QLabel* m_label = nullptr;
    QLabel* m_labelText = nullptr;
    QMovie* m_movie = nullptr;
};
