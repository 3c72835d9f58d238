#pragma once
// The help on the estimates menu.


void ShowKoshtHlp();
