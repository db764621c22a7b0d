#pragma once
// The unit's end of a link to a panel: a pseudo-terminal master or an
// accepted TCP client. SimUnit talks through this and never knows which.
#include <QByteArray>
#include <QObject>

class UnitPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True while a panel can reach the unit (the pty exists / a client is in).
    virtual bool isLinked() const = 0;
    // Queues bytes towards the panel; they go out in order as the link takes them.
    virtual void write(const QByteArray& bytes) = 0;
    // Off: the unit stops draining what the panel sends, so the panel's
    // output fills up and its sends block (output time-out tests).
    virtual void setReading(bool on) = 0;
    virtual bool isReading() const = 0;
    // Drops the link as a pulled cable or a switched-off unit would.
    virtual void drop() = 0;
    // Offers the link again after drop(); false when that failed.
    virtual bool reopen() = 0;

signals:
    void received(const QByteArray& bytes);
    // The panel side went away (TCP client closed) or drop() was called.
    void unlinked();
    void linked();
};
