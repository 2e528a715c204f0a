// The user id (mailbox number), password and location name of one login.
#pragma once

#include <string>

class CLoginData {
public:
    CLoginData() = default;
    CLoginData(std::string userId, std::string password, std::string locationName)
        : userId_(std::move(userId)), password_(std::move(password)), locationName_(std::move(locationName)) {}
    ~CLoginData();
    CLoginData(const CLoginData&) = default;
    CLoginData& operator=(const CLoginData&) = default;

    const std::string& GetUserId() const { return userId_; }
    const std::string& GetPassword() const { return password_; }
    const std::string& GetLocationName() const { return locationName_; }
    void SetPassword(const std::string& password) { password_ = password; }

private:
    std::string userId_;
    std::string password_;
    std::string locationName_;
};

// Overwrites a secret before its memory is given back.
void WipeSecret(std::string& secret);
