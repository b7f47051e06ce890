/*
 * Compares element pictures by their rendered pixels. One test draws a range of types at one size
 * and checks that they differ and how the transparent option treats the corner; the other fills an
 * image list from index and type pairs and compares the result with direct drawings.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "ui/QelElementImages.h"

namespace
{

TEST(QelElementImages, TypesWithAPictureOfTheirOwnDifferFromEachOther)
{
    const QList<TQelElementType> types = {pmeQUEUE,         pmeORGANIZATION, pmeGROUP,   pmeOFFICE,
                                          pmeRESOURCE,      pmeFOLDER,       pmePROJECT, pmeCUSTOM,
                                          pmeSHAREDACCOUNT, pmeWORKITEM};
    QSet<QByteArray> seen;
    for (TQelElementType type : types) {
        const QImage image = DrawElementImage(type, QSize(24, 18), false).toImage();
        EXPECT_EQ(image.size(), QSize(24, 18)) << QelEnumName(type).toStdString();
        // The set keys on all the raw bytes of the image, so two types drawn alike collapse into
        // one entry and leave the set smaller than the type list.
        seen.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(seen.size(), types.size());

    const QImage clear = DrawElementImage(pmeFOLDER, QSize(24, 18), true).toImage();
    EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);
    const QImage filled = DrawElementImage(pmeFOLDER, QSize(24, 18), false).toImage();
    EXPECT_EQ(filled.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(QelElementImages, FillPutsEachPictureAtItsIndex)
{
    TImageList list(nullptr, 24, 18);
    list.Add(QPixmap(24, 18)); // dropped
    // The pairs are out of order on purpose: the highest index, 11, decides the count of 12, not
    // the number of pairs.
    FillElementImageList(list, {{3, pmeGROUP}, {11, pmeRESOURCE}, {7, pmeORGANIZATION}});
    ASSERT_EQ(list.Count(), 12);
    const QImage group = DrawElementImage(pmeGROUP, QSize(24, 18), false).toImage();
    EXPECT_EQ(list.Pixmap(3).toImage(), group);
    EXPECT_EQ(list.Pixmap(11).toImage(), DrawElementImage(pmeRESOURCE, QSize(24, 18), false).toImage());
    EXPECT_EQ(list.Pixmap(7).toImage(), DrawElementImage(pmeORGANIZATION, QSize(24, 18), false).toImage());
    EXPECT_EQ(qAlpha(list.Pixmap(4).toImage().pixel(5, 5)), 0) << "indexes in between stay empty";
    EXPECT_TRUE(list.Icon(12).isNull());

    FillElementImageList(list, {});
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
