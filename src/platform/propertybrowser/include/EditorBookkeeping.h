// Editor bookkeeping shared by the factories: which editors are open for which
// property, and back.
#pragma once

#include "qtpropertybrowser.h"

#include <QList>
#include <QMap>

namespace propertybrowser {

// Keeps two maps in step, property to its open editors and editor to its property, so a factory
// can look up either way. Nothing here deletes editors or notices their destruction: whoever calls
// create or add must also call forget when an editor goes.
template <class Editor>
class EditorBookkeeping {
public:
    Editor* create(QtProperty* property, QWidget* parent)
    {
        auto* editor = new Editor(parent);
        add(property, editor);
        return editor;
    }

    void add(QtProperty* property, Editor* editor)
    {
        m_editors[property].append(editor);
        m_properties.insert(editor, property);
    }

    // Drops a destroyed editor; the object is only compared, never used.
    void forget(QObject* object)
    {
        // Searches by address because a destroyed object arrives as a plain QObject; an unknown
        // one changes nothing.
        for (auto it = m_properties.begin(); it != m_properties.end(); ++it) {
            if (static_cast<QObject*>(it.key()) != object)
                continue;
            QtProperty* property = it.value();
            auto list = m_editors.find(property);
            if (list != m_editors.end()) {
                // Needs the key, so this comes before erasing the entry that holds it.
                list.value().removeAll(it.key());
                if (list.value().isEmpty())
                    m_editors.erase(list);
            }
            m_properties.erase(it);
            return;
        }
    }

    // A copy, empty for a property without editors, so callers can loop over it while editors are
    // forgotten.
    QList<Editor*> editors(QtProperty* property) const { return m_editors.value(property); }
    QtProperty* property(Editor* editor) const { return m_properties.value(editor); }
    QList<Editor*> allEditors() const { return m_properties.keys(); }

private:
    QMap<QtProperty*, QList<Editor*>> m_editors;
    QMap<Editor*, QtProperty*> m_properties;
};

} // namespace propertybrowser
