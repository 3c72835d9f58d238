#include "estimates/Register.h"

#include "app/EntryPoints.h"
#include "estimates/clKoshtHlp.h"
#include "estimates/clR_Kosht.h"
#include "estimates/clR_KoshtUz.h"

void registerEstimates() {
    entryPoints().ShowR_Kosht = ShowR_Kosht;
    entryPoints().ShowKoshtHlp = ShowKoshtHlp;
    entryPoints().ShowR_KoshtUz = ShowR_KoshtUz;
}
