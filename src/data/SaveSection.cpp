#include "data/SaveSection.h"

#include "platform/sql/Connection.h"

SaveSection::SaveSection(const sql::Connection& connection, const QStringList& tables) {
    m_lock.emplace(connection.folder(), tables);
}

SaveSection::~SaveSection() {
    // What the tables' locks put off is told as the last of them goes, while the boxes are still
    // held: it goes before the section's own.
    m_boxes.first([this] { m_lock.reset(); });
}
