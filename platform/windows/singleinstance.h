#pragma once
// The guard that keeps a program from running twice for the same user: a lock
// file named after the guard in the user's runtime folder ($XDG_RUNTIME_DIR,
// else the temporary folder). Taking it is atomic; a lock left behind by a
// process that no longer runs is taken over; the lock goes when the process
// ends, also when it is killed.
#include <QString>

namespace SingleInstance {

// True when this process now holds the guard (or already held it); false when
// another running process holds it.
bool acquire(const QString& name);
// Gives the guard up before the process ends (nothing when not held).
void release(const QString& name);
// The lock file used for a guard name.
QString lockFilePath(const QString& name);

} // namespace SingleInstance
