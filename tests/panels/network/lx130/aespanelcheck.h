/*
 * Groups the helpers that the AES panel tests share, and each works on its own. The counting store
 * adds one to a single counter on every read, write and remove, then hands the call to the fake
 * store. dismissMessage closes the open message box and returns its category label. shown turns a
 * control name into a "name=value" string. A test lists its expected "name=value" strings, takes
 * the bare names from them with names, builds the actual list with shown and compares the two
 * lists whole.
 */
#pragma once
// Test helpers of the AES Dolby units' panels (LX-130, LX-120): a credential
// store that counts its uses, the message-box answerer, and what a control
// shows as "name=value" for the case tables.
#include "../fakecredentialstore.h"
#include "framework/controls/basic/tdxfcheckbox.h"
#include "framework/controls/basic/tzslidebar.h"
#include "panels/network/lx130/aesparts.h"
#include "panels/serial1/common/serialpanelharness.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>

namespace aes_test {

// A store that counts every use.
class CountingStore : public FakeCredentialStore {
public:
    std::optional<QString> read(const QString& key) override { ++uses; return FakeCredentialStore::read(key); }
    bool write(const QString& key, const QString& s) override { ++uses; return FakeCredentialStore::write(key, s); }
    bool remove(const QString& key) override { ++uses; return FakeCredentialStore::remove(key); }
    // One counter for all three calls, so a test that expects 0 learns that nothing at all touched
    // the store.
    int uses = 0;
};

inline QString dismissMessage()
{
    QWidget* modal = QApplication::activeModalWidget();
    // With no modal widget, or a modal that is not the MessageFrm box, nothing is pressed and the
    // result is empty.
    if (!modal || modal->objectName() != QLatin1String("MessageFrm")) return {};
    auto* category = modal->findChild<QLabel*>(QStringLiteral("Label1"));
    // The label is read before OK is pressed, so the text does not depend on what the press does
    // to the box.
    const QString text = category ? category->text() : QString();
    serial1_test::press(modal, "OKBtn");
    return text;
}

// What a control shows, as the tables below name it: "name=value".
inline QString shown(QWidget* root, const QString& name)
{
    QString object = name;
    const bool enabled = name.endsWith(QLatin1String(".enabled"));
    const bool visible = name.endsWith(QLatin1String(".visible"));
    // ".enabled" and ".visible" both have 8 characters, so one chop gives the object name; e.g.
    // "dmixmodComboBox.enabled" looks up "dmixmodComboBox" and reports 1 or 0.
    if (enabled || visible) object.chop(8);
    QWidget* w = root->findChild<QWidget*>(object);
    if (!w) return name + QStringLiteral("=<missing>");
    if (enabled) return name + QLatin1Char('=') + (w->isEnabled() ? "1" : "0");
    // This uses the widget's own hidden flag, not isVisible, so a control on a page that is not
    // shown still reads 1 unless it was hidden itself.
    if (visible) return name + QLatin1Char('=') + (w->isHidden() ? "0" : "1");
    if (auto* c = qobject_cast<QComboBox*>(w)) return name + QLatin1Char('=') + (c->currentIndex() < 0 ? "<none>" : c->currentText());
    if (auto* t = qobject_cast<QTabBar*>(w)) {
        QStringList tabs;
        for (int i = 0; i < t->count(); ++i) tabs << t->tabText(i);
        // Every tab title is followed by the current index; e.g. "MetaTabControl=Program 1 -
        // 5.1|Program 2 - Stereo @0".
        return name + QLatin1Char('=') + tabs.join(QLatin1Char('|')) + QStringLiteral(" @") + QString::number(t->currentIndex());
    }
    if (auto* s = qobject_cast<TzSlideBar*>(w)) return name + QLatin1Char('=') + QString::number(s->Value());
    if (auto* b = qobject_cast<TdxfCheckBox*>(w)) return name + QLatin1Char('=') + (b->Checked() ? "1" : "0");
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // A label that has a "lit" property is a lamp and reads "lit" or "off" rather than its
        // text.
        if (l->property("lit").isValid()) return name + QLatin1Char('=') + (AesParts::LampLit(l) ? "lit" : "off");
        return name + QLatin1Char('=') + l->text();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) return name + QLatin1Char('=') + e->text();
    // The casts are tried in order and the first match wins; any other widget type reads "=?".
    return name + QStringLiteral("=?");
}

inline QStringList names(const QStringList& expected)
{
    QStringList out;
    // "Label136=Valid" gives "Label136"; an entry without '=' comes back whole.
    for (const QString& e : expected) out << e.section(QLatin1Char('='), 0, 0);
    return out;
}
} // namespace aes_test
