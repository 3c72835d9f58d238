#include "data/SaveSection.h"

#include "platform/sql/Connection.h"

SaveSection::SaveSection(const sql::Connection& connection, const QStringList& tables)
    : m_lock(connection.folder(), tables) {}
