#pragma once
// The remainders of legal (Level 1) or financial (else) commitments of the register's account.

void ShowR_ZalDoc(int Level);
