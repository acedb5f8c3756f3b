// An amount of dinars in words, as a document writes it under the figures: "osamnaest hiljada
// sedamsto sedamdeset četiri dinara i devedeset devet para", with the Serbian forms of each
// number and noun (jedan dinar, dva dinara, pet dinara; hiljadu, dve hiljade; milion, dva miliona).
#pragma once
#include <string>

namespace dormat {

// The amount rounded to the para as the figures show it; the para are said when there are any.
std::string amountInWords(double amount);

}  // namespace dormat
