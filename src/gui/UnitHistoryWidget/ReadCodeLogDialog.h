// Lists the read-code log files a camera keeps and copies the selected ones to the PC.
#pragma once

#include "LogicProcessor/Core/RvMessageFwd.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QStringList>

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;

class readCodeLogDialog : public QDialog {
    Q_OBJECT
public:
    explicit readCodeLogDialog(QWidget* parent = nullptr);

    void setDevice(const CRvDevicePtr& device);
    void retranslateUi();
    QTreeWidget* logList() const { return m_list; }

    // Rows of the camera's list text: the values of each entry, in the text's order.
    static QList<QStringList> parseLogList(const QByteArray& bytes);
    // A camera file name usable as a base name in a local folder.
    static bool isSafeLogName(const QString& name);
    // Text of a fetched log: up to the first zero byte, one CR LF per line.
    static QByteArray logText(const std::vector<uint8_t>& bytes);

public slots:
    void btnExportClicked(bool checked = false);
    void btnRefreshClicked(bool checked = false);
    void on_btn_cancle_clicked(bool checked = false);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void fetch(const QString& name, const QString& target, bool append);
    // Icon kind of showMessageBox: information by default, critical for failures.
    void message(const QString& text, int icon = 1);

    CRvDevicePtr m_device;
    QLabel* m_title;
    QPushButton* m_close;
    QToolButton* m_export;
    QToolButton* m_refresh;
    QTreeWidget* m_list;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
