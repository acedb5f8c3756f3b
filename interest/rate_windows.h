// The rate types and rates windows.
#pragma once

extern "C" {
void BROWSEVKAM();
void UPDATEVKAM();
void BROWSEKSTOPE();
void UPDATEKSTOPE();
void ISPISKSTOPA();
}
