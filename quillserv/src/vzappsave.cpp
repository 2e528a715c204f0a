// The save engine: incomplete and complete saves, the copy behind save as, delete, and the state
// checks that pick the handler. Nothing a save does before its commit changes the saved
// version: uploads go to the working version's paths, its profile entry stays hidden until the
// server's commit publishes it (and hides the version before), and a changed service entry is
// put back when a later step fails.
#include "ldapinterface.h"
#include "progfolder.h"
#include "vzapp.h"
#include "vzappimp.h"
#include "vzapplication.h"
#include "vzappmmfs.h"
#include "vzlog.h"
#include "vzresults.h"
#include "wxvinterface.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace quillserv {

namespace {

int Upload(const char* name, const std::string& serverPath, const char* extension) {
    return CWXV::Instance()->SendFileToServer(kProductKey, name, serverPath.c_str(), extension);
}

// Writes values into the entry named by named, keeping the entry hidden: only the commit makes
// a version visible.
int WriteWorkingEntry(const VZAppProfile& named, VZAppProfile* values) {
    // The caller's profile says visible = 1 while the stored entry must keep the value it was read
    // with, so a copy is written. If named has visible 0, then 0 is stored and the caller's 1
    // stays. Only modNum travels back, and only on success.
    VZAppProfile written;
    written.CopyFrom(*values);
    written.visible = named.visible;
    int rc = VZAppProfileInterface::Update(named, &written);
    if (rc == 0) values->modNum = written.modNum;
    return rc;
}

}  // namespace

// ---- state checks and the own-application operations ----

int VZQuillmakerApp::CheckState(int customerId, int appId, VZState* s, const VZStateRow** row) {
    // The row is looked up from the whole state, so the caller must have set its other fields
    // before the call. A state that fits no row is an error, not a default.
    if (int rc = CLDAP::Instance()->RetrieveInUseState(customerId, appId, 0, s)) return rc;
    *row = VZStateBehaviour::Instance()->FindRow(*s);
    return *row ? 0 : kRcNoStateRow;
}

// Builds the state of another application in layers: importable, complete and a first lock owner
// from the profile entry, then the owner from the application entry, then the in-use state. The
// row lookup has to come last because it needs them all.
int VZQuillmakerApp::CheckTargetState(int customerId, int appId, int version, VZState* s, const VZStateRow** row) {
    if (int rc = VZAppProfileInterface::SearchAppProfileState(customerId, appId, version, s, Session().userId.c_str()))
        return rc;
    // Who holds the lock is the application entry's to say, as for an open.
    VZAppLock lock;
    if (int rc = VZApplication::ReadLock(customerId, appId, &lock)) return rc;
    // Without a lock record, the owner derived from the profile entry stands. The assignment must
    // follow the profile search, which would otherwise overwrite it.
    if (lock.found) s->lockOwner = lock.Owner(Session().userId.c_str());
    if (int rc = CLDAP::Instance()->RetrieveInUseState(customerId, appId, 0, s)) return rc;
    *row = VZStateBehaviour::Instance()->FindRow(*s);
    return *row ? 0 : kRcNoStateRow;
}

// The lock is ours only if it is held in our user's name and for our working version. If the same
// user now holds it on version 12 while this object works on 11, it counts as lost. A failed read
// returns its own code and does not set lockLost_, so callers can tell the two cases apart.
int VZQuillmakerApp::CheckOwnLock() {
    VZAppLock lock;
    if (int rc = VZApplication::ReadLock(customerId_, appId_, &lock)) return rc;
    const std::string& user = Session().userId;
    const bool held = lock.found && !lock.holder.empty() &&
                      strcasecmp(lock.holder.c_str(), user.c_str()) == 0 &&
                      lock.workingVersion == workingProfile.appVerNum;
    if (held) return 0;
    LogMessage(kLogTrace,
               "VZQuillmakerApp::CheckOwnLock - the lock was taken over, AppID = %d, working version %d, "
               "now held by '%s' on version %d\n",
               appId_, workingProfile.appVerNum, lock.holder.c_str(), lock.workingVersion);
    lockLost_ = true;
    return kRcLockLost;
}

int VZQuillmakerApp::RunOwnOperation(VZOperation operation) {
    const VZStateRow* row = nullptr;
    if (int rc = CheckState(customerId_, appId_, &state, &row)) return rc;
    // A save whose lock was taken over has nothing of its own to write onto: it stops before
    // its first change, and the caller says why.
    if (int rc = CheckOwnLock()) return rc;
    // The target arguments are read only by the handlers that copy onto another application, so an
    // operation on the own application passes zeros.
    return Dispatch(*row, operation, 0, 0, nullptr, 0);
}

int VZQuillmakerApp::SaveIncomplete() { return RunOwnOperation(kOpSaveIncomplete); }
int VZQuillmakerApp::SaveComplete() { return RunOwnOperation(kOpSaveComplete); }
// Refused outright, with no look at the state or the server.
int VZQuillmakerApp::ExportIncomplete() { return kRcExportIncomplete; }
int VZQuillmakerApp::ExportComplete() { return RunOwnOperation(kOpExport); }

int VZQuillmakerApp::UnexportIncomplete() {
    int before = state.importable;
    // The flag is cleared before the operation because both the row lookup and the choice of files
    // to upload work from state. On failure the old value returns, so the object still matches
    // what is stored.
    state.importable = 0;
    int rc = RunOwnOperation(kOpUnexportIncomplete);
    if (rc != 0) state.importable = before;
    return rc;
}

int VZQuillmakerApp::UnexportComplete() {
    int before = state.importable;
    state.importable = 0;
    int rc = RunOwnOperation(kOpUnexportComplete);
    if (rc != 0) state.importable = before;
    return rc;
}

namespace {
constexpr char kMakeIncomplete[] = "You are making a complete application incomplete, do you want to continue?";
constexpr char kExportImported[] = "You are exporting an imported application, do you want to continue?";
constexpr char kTargetLocked[] = "YOU MUST DO SAVE AS INSTEAD CUZ THE Target App IS Locked by another PC";
}  // namespace

// Carries out the table cell for a state and an operation: a fixed code, a save, a copy onto the
// target or a message. Questions are asked before the handler changes anything, so an answer of no
// leaves the server and state as they were. The flags in state change only after the save behind
// them has returned 0.
int VZQuillmakerApp::Dispatch(const VZStateRow& row, VZOperation operation, int targetCustomerId, int targetAppId,
                              const char* targetName, int targetVolumeId) {
    const VZCell& cell = row.cells[operation];
    LogMessage(kLogDetail, "VZStateBehaviour, row %s, operation %d\n", row.name, static_cast<int>(operation));
    // The target exists already, so the copy opens it instead of creating it; only the complete
    // flag differs between the handlers.
    auto copyOnto = [&](int complete) {
        return copy(0, targetCustomerId, targetAppId, 0, targetName, targetVolumeId, complete, 0);
    };
    switch (cell.handler) {
    case VZHandler::None: return kRcNoStateRow;
    case VZHandler::Return: return cell.code;
    case VZHandler::I0: return realFileSaveIncomplete(0);
    case VZHandler::QI: {
        if (!AskYesNo(kMakeIncomplete)) return kRcAnsweredNo;
        if (int rc = realFileSaveIncomplete(1)) return rc;
        state.complete = 0;
        state.importable = 0;
        return 0;
    }
    case VZHandler::QUI: {
        if (!AskYesNo(kMakeIncomplete)) return kRcAnsweredNo;
        int rc = realFileSaveIncomplete(1);
        if (rc == 0) state.importable = 0, state.complete = 0;
        return rc;
    }
    case VZHandler::S0: return realFileSaveComplete(0);
    case VZHandler::EX: {
        // An application that is already importable needs only a plain complete save, since that
        // uploads the library whenever state.importable is set. Mode 2 is for the first export,
        // which also has to set the flag in the profile.
        if (state.importable) return realFileSaveComplete(0);
        // Importable only once the export is on the server: a failed export is retried as one.
        int rc = realFileSaveComplete(2);
        if (rc == 0) state.importable = 1;
        return rc;
    }
    case VZHandler::QEX:
        if (!AskYesNo(kExportImported)) return kRcAnsweredNo;
        return realFileSaveComplete(0);
    case VZHandler::UC: {
        // Mode 4 stores the profile as compiled but not importable and skips the library upload.
        // The state follows only when that has worked.
        int rc = realFileSaveComplete(4);
        if (rc == 0) state.complete = 1, state.importable = 0;
        return rc;
    }
    case VZHandler::CI: return copyOnto(0);
    case VZHandler::QCI:
        if (!AskYesNo(kMakeIncomplete)) return kRcAnsweredNo;
        return copyOnto(0);
    case VZHandler::CC: return copyOnto(1);
    case VZHandler::M20: Tell(kTargetLocked); return kRcLockedByOther;
    }
    return kRcNoStateRow;
}

// ---- saves ----

int VZQuillmakerApp::Commit(int customerId, int appId, const char* name) {
    const VZSession& s = Session();
    // The paths change only when the commit is done, so a failed one can be tried again.
    std::string current, next;
    // The commit works on a copy, so workingProfile still names the version being saved if the
    // call fails, and the recovery below can start from it again.
    VZAppProfile committed;
    committed.CopyFrom(workingProfile);
    int rc = VZApplication::Commit(&committed, customerId, appId, name, &current, &next, s.lockingPc.c_str(),
                                   s.userId.c_str());
    if (rc != 0 && !next.empty()) {
        // The server committed and only the reading of the next working version failed: the
        // object must follow the server, or its next save would write over the saved version.
        committed.CopyFrom(workingProfile);
        rc = VZApplication::ReadCommitted(&committed, customerId, appId, workingProfile.appVerNum);
        // A read that returns 0 but leaves the id at 0 counts as a failure here.
        if (rc == 0 && committed.appId == 0) rc = kRcDirectoryFailed;
    }
    // Callers see one code for every kind of commit failure. They find out whether a lost lock was
    // behind it by calling CheckOwnLock afterwards.
    if (rc != 0) return kRcCommitFailed;
    workingProfile.CopyFrom(committed);
    currentEDPath = current;
    newEDPath = next;
    return 0;
}

// Makes the working data the new baseline for later change checks, then writes both lists under
// the version number in currentProfile. It must run after Commit, because workingProfile names the
// version to go on with only from then.
int VZQuillmakerApp::SaveSucceeded() {
    currentProfile.CopyFrom(workingProfile);
    savedImports = workingImports;
    savedResPerms = workingResPerms;
    VZAppImpInterface::Update(customerId_, appId_, currentProfile.appVerNum, savedImports);
    VZAppRPLInterface::Update(customerId_, appId_, currentProfile.appVerNum, savedResPerms);
    return 0;
}

// Common end of a failed save: writes the last saved lists back where the working ones differ,
// then hands on the caller's code. If writing the permission list fails, that code is returned
// instead of rc.
int VZQuillmakerApp::SaveFailed(int rc) {
    // The lists of a version that is no longer ours are not ours to put back.
    if (lockLost_) return rc;
    if (ImportsChanged()) {
        if (VZAppImpInterface::Update(customerId_, appId_, currentProfile.appVerNum, savedImports) == 0)
            workingImports = savedImports;
    }
    if (ResPermsChanged()) {
        int listRc = VZAppRPLInterface::Update(customerId_, appId_, currentProfile.appVerNum, savedResPerms);
        if (listRc != 0) return listRc;
        workingResPerms = savedResPerms;
    }
    return rc;
}

// Mode 1 turns a complete application into an incomplete one: it also removes the service entry
// and clears compiledOk and importable. Mode 0 leaves all three alone.
int VZQuillmakerApp::realFileSaveIncomplete(int mode) {
    LogMessage(kLogTrace, "VZQuillmakerApp::realFileSaveIncomplete.\n");
    // Remembers what was done to the service entry. Failures go through fail, which reverses that
    // change first and then sees to the lists.
    VZServiceChange service;
    auto fail = [&](int rc) {
        service.Undo();
        return SaveFailed(rc);
    };
    VZAppProfile current;
    // The entry is read afresh because its stored visible and modNum are what WriteWorkingEntry
    // builds on, not the values in memory.
    if (int rc = VZAppProfileInterface::Search(&current, customerId_, appId_, currentProfile.appVerNum))
        return fail(rc);
    if (current.appId == 0) {
        LogMessage(kLogTrace,
                   "VZQuillmakerApp::realFileSaveIncomplete - Cannot save; cannot find current version %i or "
                   "previous version %i in AppProfile.\n",
                   currentProfile.appVerNum, currentProfile.appPreviousVerNum);
        return fail(kRcDirectoryFailed);
    }
    if (mode == 1) {
        VZAppServiceRec old = serviceRecord;
        if (int rc = VZAppService::Delete(serviceRecord)) return fail(rc);
        // Recorded only once the delete has succeeded, so that Undo does not put back an entry
        // that was never removed.
        service.Deleted(old);
    }
    if (int rc = Upload(name_.c_str(), newEDPath, kExtProgram)) return fail(rc);
    workingProfile.visible = 1;
    if (mode == 1) workingProfile.compiledOk = 0, workingProfile.importable = 0;
    // With no difference from the last stored profile the modify is skipped, and modNum does not
    // rise.
    if (!workingProfile.Equals(currentProfile)) {
        if (int rc = WriteWorkingEntry(current, &workingProfile)) return fail(rc);
    }
    // A failed commit may mean that the lock was taken over, so it is checked again. This happens
    // before fail runs, and it sets lockLost_, which keeps SaveFailed from writing lists onto a
    // version that is no longer ours.
    if (int rc = Commit(customerId_, appId_, name_.c_str()))
        return fail(CheckOwnLock() == kRcLockLost ? kRcLockLost : rc);
    // Cleared only after the commit; until then the application may still have to go back to being
    // complete.
    if (mode == 1) serviceRecord = VZAppServiceRec();
    return SaveSucceeded();
}

// Mode 0 keeps the importable setting, modes 2 and 3 turn it on and mode 4 turns it off. Files go
// up first, then the profile entry, then the service entry, and the commit comes last so that each
// earlier failure can still end the save unpublished.
int VZQuillmakerApp::realFileSaveComplete(int mode) {
    LogMessage(kLogTrace, "VZQuillmakerApp::realFileSaveComplete.\n");
    VZServiceChange service;
    auto fail = [&](int rc) {
        service.Undo();
        return SaveFailed(rc);
    };
    VZAppProfile current, previous;
    int rc = VZAppProfileInterface::Search(&current, customerId_, appId_, currentProfile.appVerNum);
    if (rc == 0 && currentProfile.appPreviousVerNum < kFirstUnusedVersion)
        rc = VZAppProfileInterface::Search(&previous, customerId_, appId_, currentProfile.appPreviousVerNum);
    if (rc != 0) return fail(rc);
    if (current.appId == 0 || previous.appId == 0) {
        LogMessage(kLogTrace,
                   "VZQuillmakerApp::realFileSaveComplete - Cannot save; cannot find current version %i or "
                   "previous version %i in AppProfile.\n",
                   currentProfile.appVerNum, currentProfile.appPreviousVerNum);
        return fail(kRcDirectoryFailed);
    }
    // Decides whether the library file is uploaded too. Mode 4 has the last word: with
    // state.importable set and mode 4, the result is false and only the program and run files go
    // up.
    bool importable = state.importable || mode == 2 || mode == 3;
    if (mode == 4) importable = false;
    if ((rc = Upload(name_.c_str(), newEDPath, kExtProgram))) return fail(rc);
    if ((rc = Upload(name_.c_str(), currentProfile.runFilePath, kExtRun))) return fail(rc);
    if (importable && (rc = Upload(name_.c_str(), currentProfile.rllFilePath, kExtLibrary))) return fail(rc);
    workingProfile.visible = 1;
    workingProfile.compiledOk = 1;
    if (mode == 2 || mode == 3) workingProfile.importable = 1;
    if (mode == 4) workingProfile.importable = 0;
    // Worked out once, before the write, because the answer is needed again for the service entry
    // and the write itself alters workingProfile.modNum.
    const bool changed = !workingProfile.Equals(currentProfile);
    if (changed && (rc = WriteWorkingEntry(current, &workingProfile))) return fail(rc);
    // Changes are made to a local record. The member takes it over only after the commit, so a
    // failed save leaves serviceRecord as it was.
    VZAppServiceRec found = serviceRecord;
    rc = VZAppService::Search(customerId_, appId_, kServiceId, &found);
    if (rc == kRcNoService) {
        VZAppServiceRec fresh;
        fresh.FillFrom(workingProfile);
        if ((rc = VZAppService::Add(fresh))) return fail(rc);
        service.Added(fresh);
        found = fresh;
    } else if (rc == 0) {
        if (changed) {
            // Copied before the update, which works on found directly, so that Undo has the
            // earlier contents to put back.
            VZAppServiceRec old = found;
            if ((rc = VZAppService::Update(&found, workingProfile, currentProfile.runFilePath))) return fail(rc);
            service.Modified(old);
        }
    } else {
        return fail(rc);
    }
    if ((rc = Commit(customerId_, appId_, name_.c_str())))
        return fail(CheckOwnLock() == kRcLockLost ? kRcLockLost : rc);
    serviceRecord = found;
    return SaveSucceeded();
}

// ---- save as ----

int VZQuillmakerApp::fileSaveAsIncomplete(int newCustomerId, int newAppId, const char* newName, int newVolumeId,
                                          int) {
    LogMessage(kLogTrace,
               "VZQuillmakerApp::fileSaveAsIncomplete, NewCustID=%d, NewAppID=%d, NewAppName=%s, NewVolumeID=%d.\n",
               newCustomerId, newAppId, newName ? newName : "", newVolumeId);
    return fileSaveAs(false, newCustomerId, newAppId, newName, newVolumeId);
}

int VZQuillmakerApp::fileSaveAsComplete(int newCustomerId, int newAppId, const char* newName, int newVolumeId, int) {
    LogMessage(kLogTrace,
               "VZQuillmakerApp::fileSaveAsComplete, NewCustID=%d, NewAppID=%d, appName=%s, VolumeID=%d.\n",
               newCustomerId, newAppId, newName ? newName : "", newVolumeId);
    return fileSaveAs(true, newCustomerId, newAppId, newName, newVolumeId);
}

// Sorts out the target first. One open in this object is simply saved, one open in another object
// is refused, a free id gets a new application without a question, and an existing one is replaced
// only after a yes and through the state table.
int VZQuillmakerApp::fileSaveAs(bool complete, int newCustomerId, int newAppId, const char* newName,
                                int newVolumeId) {
    if (VZQuillmakerApp* open = FindOpenApp(newCustomerId, newAppId)) {
        if (open != this) return kRcCommitFailed;
        if (!complete) return SaveIncomplete();
        // The flag is set beforehand so that the row lookup inside SaveComplete treats the
        // application as complete. It is put back if the save fails.
        int before = state.complete;
        state.complete = 1;
        int rc = SaveComplete();
        if (rc != 0) state.complete = before;
        return rc;
    }
    int version = 0;
    int rc = CLDAP::Instance()->QueryApplicationExists(newCustomerId, newAppId, &version, newName);
    if (rc == kResultAppFree) return copy(1, newCustomerId, newAppId, 0, newName, newVolumeId, complete ? 1 : 0, 1);
    if (rc != kResultAppSame) return rc;
    char question[512];
    std::snprintf(question, sizeof question, "The application '%s' already exists. \nDo you wish to replace it?",
                  newName ? newName : "");
    if (!AskYesNo(question)) return kRcAnsweredNo;
    VZState target;
    const VZStateRow* row = nullptr;
    if ((rc = CheckTargetState(newCustomerId, newAppId, version, &target, &row))) return rc;
    // A target whose usage says it is imported accepts a complete save only from an importable
    // source. This is tested here, before the table is consulted, and an incomplete save passes on
    // to its own column.
    if (complete && (target.usage == kImported || target.usage == kImportedAndAssigned) && !state.importable)
        return kRcTargetImported;
    return Dispatch(*row, complete ? kOpSaveAsComplete : kOpSaveAsIncomplete, newCustomerId, newAppId, newName,
                    newVolumeId);
}

// Writes the working data into another application and then turns this object into that
// application. The target is created or opened, filled and committed while the members still
// describe the source; only after the commit are the ids, name and state switched. Until then a
// failure can return the object to its own version.
int VZQuillmakerApp::copy(int isNew, int newCustomerId, int newAppId, int version, const char* newName,
                          int newVolumeId, int complete, int newFlag) {
    const char* name = newName ? newName : "";
    LogMessage(kLogTrace,
               "VZQuillmakerApp::copy, newCustID=%d, newAppID=%d, newVersion=%d, newAppName=%s, NewVolumeID=%d, "
               "flag=%d, newFlag=%d.\n",
               newCustomerId, newAppId, version, name, newVolumeId, complete, newFlag);
    const VZSession& s = Session();
    // A source whose lock was taken over is copied all the same (that is how its work reaches
    // the server), but nothing is written onto its version any more.
    if (int rc = CheckOwnLock(); rc != 0 && rc != kRcLockLost) return rc;
    VZAppProfile target;
    // Starts from the source's data with the target's identity put over it; the call below then
    // supplies the target's version number and paths.
    target.CopyFrom(workingProfile);
    target.customerId = newCustomerId;
    target.appId = newAppId;
    CopyText(target.appName, name);
    target.volumeId = newVolumeId;
    // The target's paths stay apart until the copy is done: a failed copy leaves this object
    // saving to its own version.
    std::string targetCurrent, targetNew;
    int rc = isNew ? VZApplication::New(&target, newCustomerId, newAppId, name, newVolumeId, &targetCurrent,
                                        &targetNew, s.lockingPc.c_str(), s.userId.c_str())
                   : VZApplication::Open(&target, newCustomerId, newAppId, version, name, newVolumeId,
                                         &targetCurrent, &targetNew, s.lockingPc.c_str(), s.userId.c_str());
    // A non-empty targetNew counts as a lock taken even when rc reports an error, so fail closes
    // the target in that case too. The version number is not relied on then, and -1 is passed
    // instead.
    bool locked = rc == 0 || !targetNew.empty();
    const int targetWorking = rc == 0 ? target.appVerNum : -1;
    VZServiceChange service;
    // Commit works on workingProfile, so the target's data is put there further down. This copy
    // lets fail restore the source's.
    VZAppProfile sourceWorking;
    sourceWorking.CopyFrom(workingProfile);
    auto fail = [&](int code) {
        service.Undo();
        workingProfile.CopyFrom(sourceWorking);
        if (locked) {
            // A target made by this copy goes again rather than stay an empty application,
            // unless its lock was taken over meanwhile.
            int closed = VZApplication::Close(&target, newCustomerId, newAppId, s.userId.c_str(), targetWorking);
            if (isNew && closed != kRcLockLost) VZApplication::Delete(newCustomerId, newAppId);
        }
        return SaveFailed(code);
    };
    if (rc != 0) return fail(rc);
    // Keeps the target's entry as it was opened, while target itself is edited below. The write
    // takes visible and the base of modNum from here: a target opened with modNum 3 ends with 4.
    VZAppProfile named;
    named.CopyFrom(target);
    // Set before the uploads because importable decides whether the library file goes along.
    if (complete) {
        target.compiledOk = 1;
        target.importable = workingProfile.importable;
    } else {
        target.compiledOk = 0;
        target.importable = 0;
    }
    if ((rc = Upload(name, targetNew, kExtProgram))) return fail(rc);
    if (complete) {
        if ((rc = Upload(name, target.runFilePath, kExtRun))) return fail(rc);
        if (target.importable && (rc = Upload(name, target.rllFilePath, kExtLibrary))) return fail(rc);
    }
    // The edited lists belong to the target from here on, so the source version gets its last
    // saved ones back. After a takeover the source is left alone.
    if (!lockLost_ && ImportsChanged() &&
        (rc = VZAppImpInterface::Update(customerId_, appId_, currentProfile.appVerNum, savedImports)))
        return fail(rc);
    if (!lockLost_ && ResPermsChanged() &&
        (rc = VZAppRPLInterface::Update(customerId_, appId_, currentProfile.appVerNum, savedResPerms)))
        return fail(rc);
    if ((rc = VZAppImpInterface::Update(newCustomerId, newAppId, target.appVerNum, workingImports))) return fail(rc);
    if ((rc = VZAppRPLInterface::Update(newCustomerId, newAppId, target.appVerNum, workingResPerms))) return fail(rc);
    VZAppServiceRec record;
    bool dropRecord = false;
    rc = VZAppService::Search(newCustomerId, newAppId, kServiceId, &record);
    // An incomplete target must end without a service entry: if none is found there is nothing to
    // do, and an existing one is deleted further down. A complete target without one gets a new
    // entry filled from its profile.
    if (rc == kRcNoService) {
        if (complete) {
            record.FillFrom(target);
            if ((rc = VZAppService::Add(record))) return fail(rc);
            service.Added(record);
        }
    } else if (rc == 0 && complete) {
        if (!workingProfile.Equals(currentProfile)) {
            VZAppServiceRec old = record;
            if ((rc = VZAppService::Update(&record, target, target.runFilePath))) return fail(rc);
            service.Modified(old);
        }
    } else if (rc == 0) {
        if ((rc = VZAppService::Delete(record))) return fail(rc);
        service.Deleted(record);
        // Only noted here. The member is cleared after the commit, since a failure before that
        // must leave this object with the source's record.
        dropRecord = true;
    } else {
        return fail(rc);
    }
    if ((rc = VZAppMMFSFile::Modify(currentProfile.misaFilePath, target.misaFilePath, appId_,
                                    currentProfile.appVerNum, newAppId, target.appVerNum)))
        return fail(rc);
    // These fields are taken from the source again, over whatever opening the target put there.
    // The version number, paths and modNum are not in the list and stay the target's own.
    const VZAppProfile& w = workingProfile;
    target.appMediaType = w.appMediaType;
    target.spokenNameRecorded = w.spokenNameRecorded;
    std::memcpy(target.appDescr, w.appDescr, sizeof target.appDescr);
    std::memcpy(target.verfFaxNum, w.verfFaxNum, sizeof target.verfFaxNum);
    target.verfFaxNumModifiable = w.verfFaxNumModifiable;
    std::memcpy(target.verfContactId, w.verfContactId, sizeof target.verfContactId);
    std::memcpy(target.updatePsswd, w.updatePsswd, sizeof target.updatePsswd);
    target.updatePsswdNeeded = w.updatePsswdNeeded;
    target.mntadnThruDial = w.mntadnThruDial;
    std::memcpy(target.designerText, w.designerText, sizeof target.designerText);
    if (complete) target.importable = w.importable;
    target.comfPrmtModifiable = w.comfPrmtModifiable;
    target.SetSpokenNameRef();
    target.visible = 1;
    if ((rc = WriteWorkingEntry(named, &target))) return fail(rc);
    // Has to come before the commit, which takes its version and data from workingProfile and not
    // from target.
    workingProfile.CopyFrom(target);
    std::string ownCurrent = currentEDPath, ownNew = newEDPath;
    if ((rc = Commit(newCustomerId, newAppId, name))) {
        currentEDPath = ownCurrent, newEDPath = ownNew;
        return fail(rc);
    }
    // Done: the source is let go (unless it was taken over) and this object is the target from
    // now on, whose lock it holds.
    if (!lockLost_)
        VZApplication::Close(&currentProfile, customerId_, appId_, s.userId.c_str(), currentProfile.appVerNum);
    // The flag spoke of the source's lock. CheckOwnLock sets it but does not reset it, so without
    // this line later failures on the target would leave SaveFailed at its first test.
    lockLost_ = false;
    // The ids must change after the source has been closed under its old ones and before
    // SaveSucceeded, which writes the lists under customerId_ and appId_.
    SetCustomer(newCustomerId, 0);
    SetAppId(newAppId, 0);
    SetName(name, 0);
    state.complete = complete ? 1 : 0;
    if (!complete) state.importable = 0;
    if (dropRecord) serviceRecord = VZAppServiceRec();
    else if (complete) serviceRecord = record;
    return SaveSucceeded();
}

// ---- delete ----

int VZQuillmakerApp::fileDelete(int customerId, int appId, const char* name, int) {
    LogMessage(kLogTrace, "VZQuillmakerApp::fileDelete, custID=%d, appID=%d, appName=%s.\n", customerId, appId,
               name ? name : "");
    // An application open in this program is refused before the directory is asked anything.
    if (FindOpenApp(customerId, appId)) return kRcDeleteOpenHere;
    int version = 0;
    int rc = CLDAP::Instance()->QueryApplicationExists(customerId, appId, &version, name);
    if (rc == kResultAppFree) return kRcDeleteNoSuchApp;
    VZState target;
    const VZStateRow* row = nullptr;
    // The row itself is not used. The call is made for the fields it fills in target, though a
    // state without a row still stops the delete.
    if ((rc = CheckTargetState(customerId, appId, version, &target, &row))) return rc;
    // Usage is tested before the lock, so an application that is both assigned and locked reports
    // kRcDeleteAssigned. A lock of our own blocks the delete as well, because only kLockedByNone
    // passes.
    if (target.usage == kAssigned || target.usage == kImportedAndAssigned) return kRcDeleteAssigned;
    if (target.usage == kImported) return kRcDeleteImported;
    if (target.lockOwner != kLockedByNone) return kRcDeleteLocked;
    return realFileDelete(customerId, appId, name);
}

// The application goes first and its service entry second, so a failed first step leaves the
// service entry in place. An incomplete application has no service entry, which is why
// kRcNoService ends as success.
int VZQuillmakerApp::realFileDelete(int customerId, int appId, const char* name) {
    if (int rc = VZApplication::Delete(customerId, appId)) {
        LogMessage(kLogTrace, "VZQuillmakerApp::realFileDelete, Error deleting: custID=%d, appID=%d, appName=%s.\n",
                   customerId, appId, name ? name : "");
        return rc;
    }
    VZAppServiceRec record;
    int rc = VZAppService::Search(customerId, appId, kServiceId, &record);
    if (rc == kRcNoService) {
        LogMessage(kLogDetail,
                   "VZQuillmakerApp::realFileDelete, (Incomplete App) Cannot find entry in krmmapp table: "
                   "custID=%d, appID=%d.\n",
                   customerId, appId);
        return 0;
    }
    if (rc != 0) return rc;
    return VZAppService::Delete(record);
}

}  // namespace quillserv
