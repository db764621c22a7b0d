#pragma once
// A settings file loaded through a panel's "Load..." item as the user does:
// the open dialog answered with the file, then the load box watched until
// the load has ended (at once for a file the panel refuses) and closed with
// OK. Gives the box's last text.
#include "panels/serial1/common/serialpanelharness.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <functional>

namespace net_test {

inline QString loadSettingsFile(const std::function<void()>& trigger, const QString& path,
                                const std::function<bool(const std::function<bool()>&)>& until)
{
    QString boxText;
    serial1_test::onNextModal([&](QWidget* dlg) {
        dlg->findChild<QLineEdit*>("fileNameEdit")->setText(path);
        serial1_test::press(dlg, "OK");
        serial1_test::onNextModal([&](QWidget* box) {
            auto* text = box->findChild<QLabel*>("Label2");
            if (text->text() == QLatin1String("Please wait while configuration is loaded..."))
                until([text] { return text->text().startsWith(QLatin1String("Completed.")); });
            boxText = text->text();
            serial1_test::press(box, "OKBtn");
        });
    });
    trigger();
    return boxText;
}

} // namespace net_test
