#pragma once

// Colour profiles made at test time with Little CMS, and the JPEG segments that carry them.

#include <QByteArray>
#include <QList>

#include <lcms2.h>

#include <algorithm>

namespace TestProfiles {

// A printing profile of our own (CMYK to Lab through a grid of 2 points an ink) whose inks are
// much duller than the plain CMYK formula's, so whether it was applied shows in every pixel.
inline QByteArray PrintingProfile()
{
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    cmsUInt16Number table[16 * 3];
    for (int i = 0; i < 16; ++i) {
        const double c = (i >> 3) & 1, m = (i >> 2) & 1, y = (i >> 1) & 1, k = i & 1;
        cmsCIELab lab;
        lab.L = std::max(8.0, 88 - 30 * c - 25 * m - 8 * y - 65 * k);
        lab.a = (-20 * c + 35 * m) * (1 - 0.7 * k);
        lab.b = (-25 * c - 5 * m + 45 * y) * (1 - 0.7 * k);
        cmsFloat2LabEncoded(&table[3 * i], &lab);
    }
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 4, 3);
    // Identity curves around the grid: the form the profile's A-to-B tag stores.
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, table));
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsWriteTag(p, cmsSigAToB0Tag, lut);
    cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    cmsMLU* description = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(description, "en", "US", "Dull test inks");
    cmsWriteTag(p, cmsSigProfileDescriptionTag, description);
    cmsUInt32Number size = 0;
    QByteArray bytes;
    if (cmsSaveProfileToMem(p, nullptr, &size)) {
        bytes.resize(qsizetype(size));
        if (!cmsSaveProfileToMem(p, bytes.data(), &size))
            bytes.clear();
    }
    cmsMLUfree(description);
    cmsPipelineFree(lut);
    cmsCloseProfile(p);
    return bytes;
}

// The profile split into count APP2 "ICC_PROFILE" segments, numbered 1..count, in file order.
inline QList<QByteArray> IccSegments(const QByteArray& profile, int count)
{
    QList<QByteArray> segments;
    const qsizetype part = (profile.size() + count - 1) / count;
    for (int i = 0; i < count; ++i) {
        const QByteArray chunk = profile.mid(i * part, part);
        QByteArray s("\xFF\xE2", 2);
        const int length = 2 + 14 + int(chunk.size());
        s.append(char(length >> 8)).append(char(length & 0xFF));
        s.append("ICC_PROFILE", 12);
        s.append(char(i + 1)).append(char(count));
        segments << s + chunk;
    }
    return segments;
}

} // namespace TestProfiles
