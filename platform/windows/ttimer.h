#pragma once
// A window timer with the behaviour panel code was written against: it runs
// while it is enabled and its interval is above 0, and changing either
// property starts the count afresh. Setting a property to the value it already
// has changes nothing, so "arming" a running time-out does not postpone it.
#include <QObject>

class QTimer;

class TTimer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)

public:
    // Like a timer dropped on a form: enabled, 1000 ms, ticking from now on.
    explicit TTimer(QObject* parent = nullptr);
    TTimer(int intervalMs, bool enabled, QObject* parent = nullptr);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Milliseconds; 0 stops the timer (it stays enabled but never fires).
    int Interval() const { return interval_; }
    void SetInterval(int intervalMs);

    // True when ticks will come: enabled and a positive interval.
    bool Running() const;

signals:
    // The tick (the form's OnTimer handler).
    void Timer();

private:
    void Update();

    QTimer* timer_;
    bool enabled_ = true;
    int interval_ = 1000;
};
