#include "ui/framework/Resources.h"

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTest>

// The pictures are read from the program's resources with their format named;
// each must come out as the image reader decodes the same file by itself.
class TestResources : public QObject
{
    Q_OBJECT

    static QImage argb(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32); }

private slots:
    void handCursorIsThePicture()
    {
        const QCursor cursor = Resources::handCursor();
        QCOMPARE(cursor.shape(), Qt::BitmapCursor);
        QCOMPARE(cursor.hotSpot(), QPoint(12, 9));
        const QImage shown = argb(cursor.pixmap().toImage());
        QCOMPARE(shown.size(), QSize(32, 32));
        QCOMPARE(shown, argb(QImage(QStringLiteral(":/hand.xpm"))));
        // Asked for again, as every option button does: the same picture.
        QCOMPARE(argb(Resources::handCursor().pixmap().toImage()), shown);
    }

    void appIconHoldsBothSizes()
    {
        Resources::appPicture(); // registers the resources
        const QIcon icon = Resources::appIcon();
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
        QCOMPARE(argb(icon.pixmap(QSize(16, 16)).toImage()),
                 argb(QImage(QStringLiteral(":/veltrane16.xpm"))));
        QCOMPARE(argb(icon.pixmap(QSize(32, 32)).toImage()),
                 argb(QImage(QStringLiteral(":/veltrane32.xpm"))));
    }

    void appPictureIsTheLargeIcon()
    {
        const QImage picture = argb(Resources::appPicture().toImage());
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(picture, argb(QImage(QStringLiteral(":/veltrane32.xpm"))));
    }
};

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
