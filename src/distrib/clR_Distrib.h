#pragma once
// The distribution register: the distributions of an account and a date, kept and archived.

void ShowR_Distrib();
