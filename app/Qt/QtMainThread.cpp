/*
 * Runs posted work on Qt's main thread as queued calls on the application object.
 */
#include "app/Qt/QtMainThread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace orvanta {

void QtMainThread::post(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

}  // namespace orvanta
