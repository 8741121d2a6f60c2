// A connected simulated reader and a feature tree form built for it.
#pragma once

#include <LogCapture.h>
#include <Screens.h>
#include <SimReaders.h>

#include "LogicProcessor/Core/Preferences.h"
#include "Ostrakam/ParameterNode.h"
#include "UnitDeviceProperty/DecoratedDoubleProperty.h"
#include "UIComponent/Modal/CommonMessageBox.h"
#include "UnitDeviceProperty/PropertyFeaturesForm.h"

#include <qttreepropertybrowser.h>

#include <QAbstractButton>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace treetest {

// Answers a message box as a user would: presses its Ok button when `ok`.
inline int answerBox(QDialog* dialog, bool ok)
{
    if (auto* button = dialog->findChild<QAbstractButton*>("btnOK"); ok && button) {
        button->click();
        return QDialog::Accepted;
    }
    return QDialog::Rejected;
}

struct Rig {
    testsupport::SimReaders readers;
    QString key;
    CRvDevicePtr device;
    std::unique_ptr<CPropertyFeaturesForm> form;

    explicit Rig(const char* description = "SimReader-G3.json", const char* ip = "127.0.0.41")
    {
        QLocale::setDefault(QLocale::c());
        key = readers.addGigE("PT00001", ip, description);
        device = key.isEmpty() ? nullptr : readers.connect(key);
    }
    ~Rig() { form.reset(); }

    // Makes the form and waits until its tree is in the browser.
    bool build(int level = 2)
    {
        CConfiguration::instance()->deviceCtrlVisibility = level;
        form = std::make_unique<CPropertyFeaturesForm>(device);
        QSignalSpy done(form.get(), &CPropertyFeaturesForm::showGenParamFinish);
        return done.wait(20000);
    }

    testsupport::SimReaders::SimCamera camera() const { return readers.camera(key); }
    QtProperty* property(const QString& name) const { return form->propertyByName(name); }

    int64_t cameraInt(const char* name) const
    {
        int64_t v = -1;
        Corvan::GenICam::CInternalParameterNode(device->getInternalCamera(), name).getIntValue(v);
        return v;
    }

    QStringList writes() const
    {
        QStringList out;
        for (const auto& w : camera()->writeLog())
            out << QString::fromStdString(w);
        return out;
    }
};

} // namespace treetest
