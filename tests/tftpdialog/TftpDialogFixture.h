// Fixture of the TFTP dialog tests: a simulated GigE reader, the dialog with its
// server on the readers' loopback interface address and a free port, the reader's
// client pointed at that port, and a recorder of message boxes and file choices.
#pragma once

#include "../servicedlg/ServiceFixture.h"
#include "SimReaders.h"

#include "LogicProcessor/Acquisition/DeviceManager.h"
#include "UIComponent/Services/TftpDialog.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace tftpdialogtest {

namespace Sim = Corvan::GenICam::Sim;

struct Rig {
    testsupport::SimReaders sims;
    servicetest::MessageRecorder boxes;
    QString key;
    CRvDevicePtr device;
    Sim::CSimulatedCameraPtr camera;
    std::unique_ptr<TFTPDialog> dialog;
    QStringList chosen;     // what the file dialog answers
    int fileDialogs = 0;    // file dialogs opened
    QString openedIn;       // the folder the last file dialog opened in

    explicit Rig(const char* ip = "127.0.0.71", quint16 port = 0)
    {
        boxes.setOther([this](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            if (!fd)
                return int(QDialog::Rejected);
            ++fileDialogs;
            openedIn = fd->directory().absolutePath();
            if (chosen.isEmpty())
                return int(QDialog::Rejected);
            fd->setDirectory(QFileInfo(chosen.first()).absolutePath());
            QStringList quoted;
            for (const QString& c : chosen)
                quoted << "\"" + QFileInfo(c).fileName() + "\"";
            fd->selectFile(chosen.size() == 1 ? QFileInfo(chosen.first()).fileName() : quoted.join(' '));
            return int(QDialog::Accepted);
        });
        key = sims.addGigE("TD0001", ip);
        device = sims.connect(key);
        camera = sims.camera(key);
        dialog = std::make_unique<TFTPDialog>(nullptr, QHostAddress("127.0.0.1"), port);
    }
    ~Rig()
    {
        dialog.reset();
        Sim::CSimulator::instance().setTftpPort(69);
    }

    template <typename T>
    T* child(const char* name) const
    {
        return dialog->findChild<T*>(QLatin1String(name));
    }
    QCheckBox* serverBox() const { return child<QCheckBox>("server_check_enable"); }
    QCheckBox* tftpBox() const { return child<QCheckBox>("check_enable"); }
    QLineEdit* urlEdit() const { return child<QLineEdit>("line_ImageUrl"); }
    QLineEdit* nameEdit() const { return child<QLineEdit>("line_ImageName"); }
    QPushButton* openButton() const { return child<QPushButton>("btn_openFile"); }
    QLabel* status() const { return child<QLabel>("label_log"); }

    // Shows the dialog with the reader as its device.
    void show()
    {
        dialog->setDevice(device);
        dialog->show();
        QCoreApplication::processEvents();
    }
    // Switches the server on and points the reader's client at it.
    bool serverOn()
    {
        serverBox()->click();
        if (!dialog->server().isOpen())
            return false;
        Sim::CSimulator::instance().setTftpPort(dialog->server().boundPort());
        return true;
    }
    QString value(const char* feature) const
    {
        Corvan::Infra::CString text;
        camera->valueText(feature, text);
        return QString::fromStdString(text);
    }
    QStringList writes(const char* feature) const
    {
        QStringList out;
        const QString prefix = QString::fromLatin1(feature) + "=";
        for (const auto& line : camera->writeLog())
            if (QString::fromStdString(line).startsWith(prefix))
                out << QString::fromStdString(line).mid(prefix.size());
        return out;
    }
};

} // namespace tftpdialogtest
