#pragma once
// Watches the tuner's frames for a probe: finds the channel list `lstTuner` as it is first
// painted, starts the stall watchdog at the window's first frame, and calls a probe's next step
// once a list's frame in the state it waits for has been painted and handed to the display.

#include "Watchdog.h"

#include <QAbstractItemView>
#include <QApplication>

#include <functional>
#include <utility>

class ListFrames : public QObject {
public:
    ListFrames() { qApp->installEventFilter(this); }

    // The tuner's list, once it has been painted.
    QAbstractItemView *list() const { return list_; }
    Watchdog &watchdog() { return watchdog_; }

    // Calls `then` after the end of the next frame of the view (the tuner's list if none) that
    // paints it while `ready` holds.
    void afterPaint(std::function<bool()> ready, std::function<void()> then,
                    QAbstractItemView *view = nullptr) {
        view_ = view;
        ready_ = std::move(ready);
        then_ = std::move(then);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override {
        auto *widget = qobject_cast<QWidget *>(object);
        if (widget == nullptr || event->type() != QEvent::Paint)
            return false;
        if (widget->isWindow() && !framed_) {
            framed_ = true;
            QMetaObject::invokeMethod(
                this, [this] { watchdog_.restart(); }, Qt::QueuedConnection);
        }
        if (list_ == nullptr && widget->objectName() == u"lstTuner")
            list_ = qobject_cast<QAbstractItemView *>(widget);
        // A view's items are painted on its viewport; the frame is complete and handed to the
        // display once control is back in the event loop.
        const QAbstractItemView *watched = view_ != nullptr ? view_ : list_;
        if (then_ && watched != nullptr && widget == watched->viewport() && ready_())
            QMetaObject::invokeMethod(this, std::exchange(then_, {}), Qt::QueuedConnection);
        return false;
    }

private:
    Watchdog watchdog_;
    bool framed_ = false;
    QAbstractItemView *list_ = nullptr;
    QAbstractItemView *view_ = nullptr;
    std::function<bool()> ready_;
    std::function<void()> then_;
};
