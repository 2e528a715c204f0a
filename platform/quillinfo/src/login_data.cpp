/*
 * Zeroes a login's password through a volatile pointer, which keeps the writes from being
 * optimised away.
 */
#include "quillinfo/login_data.h"

void WipeSecret(std::string& secret) {
    volatile char* p = secret.data();
    for (std::size_t i = 0; i < secret.size(); ++i) p[i] = 0;
    secret.clear();
}

CLoginData::~CLoginData() { WipeSecret(password_); }
