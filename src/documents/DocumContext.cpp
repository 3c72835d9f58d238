/*
 * Holds one shared pointer to the open register and owns nothing.
 */
#include "documents/DocumContext.h"

namespace docs {

namespace {
DocumContext* g_register = nullptr;
}

DocumContext* documRegister() { return g_register; }
void setDocumRegister(DocumContext* context) { g_register = context; }

}  // namespace docs
