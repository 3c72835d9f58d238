// mkskeleton <program folder>: gives the folder every file of the empty database that it lacks (the
// NDI books and templates, the data-folder templates and the empty document tables). Existing
// files are left as they are, so it can run on every build without touching what the user entered.

#include "platform/dbf/DbfFile.h"
#include "schema/Schema.h"

#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkskeleton <program folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    try {
        const int made = schema::writeSkeleton(folder);
        if (made > 0)
            std::printf("mkskeleton: %d empty table(s) made in %s\n", made, argv[1]);
        return 0;
    } catch (const schema::SkeletonError& e) {
        std::fprintf(stderr, "mkskeleton: %s\n", e.message().toLocal8Bit().constData());
    } catch (const dbf::DbfError& e) {
        std::fprintf(stderr, "mkskeleton: %s\n", e.message().toLocal8Bit().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkskeleton: %s\n", e.what());
    }
    return 1;
}
