#include "app/Application.h"

#include "app/MainForm.h"
#include "form/Design.h"
#include "player/ProcessSettings.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

namespace {

// The window's icon, in 16 and 32 pixels. Each picture is read as the PNG it is: left to find
// out for itself, Qt loads every image plugin it has to ask them, which slows the start.
QIcon appIcon() {
    QIcon icon;
    for (const char *path : {":/ruredivu/icon-16.png", ":/ruredivu/icon-32.png"}) {
        QImageReader reader(QString::fromLatin1(path), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace

QString applicationVersion() {
    return QString::fromUtf8(design::Version);
}

void registerPictures() {
    // They are linked in from a static library, which Qt cannot find by itself.
    Q_INIT_RESOURCE(resources);
}

void setUpApplication() {
    applyProcessSettings();
    QApplication::setApplicationName(QStringView(design::Title).toString());
    QApplication::setOrganizationName(QString::fromUtf8(design::Company));
    QApplication::setApplicationVersion(applicationVersion());
    registerPictures();
    QApplication::setWindowIcon(appIcon());
    // Lets the desktop match the window to its launcher and icon.
    QApplication::setDesktopFileName(QStringLiteral(RUREDIVU_APP_ID));
}
