#pragma once

#include <QString>

// The folder of a stored presentation, as the place its images are taken from. An image counts
// only when it is a regular file directly in the folder: a link, a folder, a device or a pipe
// under an entry's name is passed over as if the image were missing, so a .plf on a stick cannot
// pull files from elsewhere into a presentation nor hang on a pipe.
class StoredImageFolder {
public:
    explicit StoredImageFolder(const QString& folder);
    ~StoredImageFolder();
    StoredImageFolder(const StoredImageFolder&) = delete;
    StoredImageFolder& operator=(const StoredImageFolder&) = delete;

    bool Has(const QString& name) const;
    // The image's length in bytes, or -1 when it is not there (as Has says).
    qint64 Size(const QString& name) const;
    // A descriptor open for reading on the image (the caller closes it), or -1.
    int Open(const QString& name) const;

private:
    int m_fd;
};
