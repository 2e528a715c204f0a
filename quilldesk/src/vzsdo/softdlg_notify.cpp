// The notification queue of a soft dialog: posting, the re-entrant pump and the reactions of
// the definition's NOTIFICATION sections.
#include "vzsdo/softdlg.h"

#include "vzsdo/multiline.h"
#include "vzsdo/notification.h"
#include "vzsdo/sdonew.h"
#include "vzsdo/softcontroller.h"
#include "vzsdo/softctrl.h"
#include "vzsdo/softobjdef.h"

#include <owl/window.h>

#include <algorithm>

VZNotification::VZNotification(WORD nCtrlID, WORD nCode, void* pData)
    : m_nCtrlID(nCtrlID), m_nCode(nCode), m_pData(pData)
{
    // A code passed in must be a soft one. Notify leaves it out and lets MapCode set it
    // afterwards, which does not pass this check.
    VZASSERT(nCode >= 1024 && nCode <= 1038);
}

void VZSoftDlg::PostNotification(VZNotification* pNotification)
{
    // One pending notification of a kind is enough: a second one would only repeat it.
    for (int i = 0; i < m_Queue.GetSize(); ++i) {
        // Only waiting notifications are compared. One being handled has already left the queue,
        // so its handler can post an equal one and have it processed.
        if (static_cast<VZNotification*>(m_Queue.GetAt(i))->IsEqual(*pNotification)) {
            delete pNotification;
            return;
        }
    }
    // The array owns the notification and the queue only gives the order; both must receive it,
    // since leaving the queue does not free it.
    m_NotifArray.Add(pNotification);
    m_Queue.Enqueue(pNotification);
}

BOOL VZSoftDlg::IsQueueEmpty() const { return m_Queue.IsEmpty() && m_NotifArray.GetSize() == 0; }

// Releases what the pumps are done with; a notification that an outer pump is still handling
// stays in the array until that pump has finished with it.
void VZSoftDlg::ReleaseNotifications()
{
    // Going backwards keeps the remaining indexes right when RemoveAt closes a gap.
    for (int i = m_NotifArray.GetSize() - 1; i >= 0; --i) {
        auto* n = static_cast<VZNotification*>(m_NotifArray.GetAt(i));
        if (std::find(m_Handling.begin(), m_Handling.end(), n) != m_Handling.end())
            continue;
        m_NotifArray.RemoveAt(i);
        delete n;
    }
}

void VZSoftDlg::ProcessNotifications()
{
    // A handler may call this again. The inner call empties the queue, including what was posted
    // before it, and the outer one then finds nothing left and ends.
    while (!m_Queue.IsEmpty()) {
        auto* n = static_cast<VZNotification*>(m_Queue.Dequeue());
        m_Handling.push_back(n);
        // A failure that leaves the pump still lets the notification be released.
        struct Done {
            std::vector<VZNotification*>& handling;
            // Pumps nest strictly, so the last entry is always the one this round pushed.
            ~Done() { handling.pop_back(); }
        } done{m_Handling};
        if (n->GetCode() == SD_N_INIT) {
            GetWinApp()->AttachView(m_pDialog);
            // This is set before the controls are filled, because the nested pumps in TransferData
            // would otherwise drop the notifications posted there.
            m_bInitDone = TRUE;
            InitControls();
            TransferData(FieldToCtrl);
            // Set only after the transfer, so that during the first fill a control's own change
            // notification does not write the window back into the field it was just read from.
            m_bFieldsTransferred = TRUE;
        }
        // A notification that arrives before the init one is taken from the queue and dropped.
        if (m_bInitDone) {
            if (VZSoftCtrl* pCtrl = GetCtrl(n->GetCtrlID())) {
                VZSoftCtrl* pGroup = GetGroupCtrl(n->GetCtrlID());
                pCtrl->OnNotify(n);
                if (pGroup)
                    pGroup->OnNotify(n);
                // The field is brought up to date before React, because the walk over the
                // reactions and the extensions are given the record and must find the new value in
                // it.
                if (m_bFieldsTransferred)
                    pCtrl->UpdateField();
                React(n);
                pCtrl->OnAfterNotify(n);
                if (pGroup)
                    pGroup->OnAfterNotify(n);
            }
        }
    }
    // The queue is empty at this point, so the array holds only finished notifications and those
    // of outer pumps. Releasing inside the loop would delete waiting ones.
    ReleaseNotifications();
    // A nested pump leaves the outer notification in the array, so the check applies only once the
    // outermost pump is done.
    VZASSERT(!m_Handling.empty() || IsQueueEmpty());
}

void VZSoftDlg::React(VZNotification* n)
{
    // The key is a NOTIF statement with the control id and the code; the section whose header
    // matches it holds the reactions. Without such a section nothing happens.
    VZStatement key;
    key.SetType(SD_NOTIF);
    key.SetParam(0, n->GetCtrlID());
    key.SetParam(1, n->GetCode());
    VZSection* pSection = m_pSoftDlgDef->FindSectionByHeader(SD_NOTIFICATION, key);
    if (!pSection)
        return;
    VZStatementPos* pPos = nullptr;
    for (pSection->First(VZ_BODY_LIST, m_pSoftRec, pPos, TRUE); pPos;
         pSection->Next(VZ_BODY_LIST, m_pSoftRec, pPos)) {
        VZStatement* s = pSection->GetAt(VZ_BODY_LIST, pPos);
        // An extension runs application code on the record in its place among the reactions, so
        // the order of the statements matters.
        if (s->GetType() == SD_EXTENSION) {
            CallOut(s->GetParam(0), m_pSoftRec);
            continue;
        }
        VZASSERT(s->GetType() == SD_REACTION);
        const WORD nTarget = s->GetParam(0);
        if (nTarget == GetID()) {
            // Retitling is the one reaction of the dialog itself.
            VZASSERT(s->GetParam(1) == SD_R_SETTEXT);
            CString title;
            title.LoadString(s->GetOptional(0));
            ::SetWindowText(GetHWND(), title);
            // The new title is announced under the dialog's own id. It is only queued here and
            // handled in a later round of the running pump.
            PostNotification(VZSDO_NEW(0, new VZNotification(GetID(), SD_N_CHANGED)));
        } else if (VZSoftCtrl* pTarget = GetCtrl(nTarget)) {
            pTarget->React(this, s);
        }
    }
}

// ---- the notifier

// Further application entries are for control 2008; in templates whose application list has
// another id, they go to the list of the dialog's application-file combo.
WORD VZNotifier::MoreListTarget() const
{
    const WORD nDefault = 2008;
    if (m_pSoftDlg->GetCtrl(nDefault))
        return nDefault;
    VZSection* pControls = m_pSoftDlg->GetDef()->GetFirstSection(SD_SOFTCONTROL);
    for (int i = 0; pControls && i < pControls->GetNbStatements(VZ_BODY_LIST); ++i) {
        auto* s = pControls->GetStatement(VZ_BODY_LIST, i);
        // The first sub-control of the group receives the entries.
        if (s->GetType() == SD_GROUPCTRL && s->GetParam(1) == SD_APPFILECOMBO)
            return static_cast<VZGroupCtrlStatement*>(s)->GetStatement(VZ_BODY_LIST, 0)->GetParam(0);
    }
    // If neither is found, Accept finds no control for this id and refuses the message.
    return nDefault;
}

void VZNotifier::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        // The high word is the code and the low word the control id: 0x030007D8 gives code 0x300
        // for control 2008, which MapCode turns into SD_N_CHANGED.
        Notify(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<void*>(lParam));
        break;
    case WM_NOTIFY: {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
        switch (pHeader->code) {
        case PSN_QUERYCANCEL:
        case PSN_RESET:
        case PSN_APPLY: break;
        case PSN_HELP: m_pSoftDlg->ShowHelp(); break;
        case PSN_SETACTIVE:
        case PSN_KILLACTIVE: Notify(pHeader->code, m_pSoftDlg->GetID(), nullptr); break;
        // The code passed on is WM_NOTIFY itself, which tells Accept and MapCode that the data is
        // a header holding the real code.
        default: Notify(WM_NOTIFY, static_cast<WORD>(pHeader->idFrom), pHeader); break;
        }
        break;
    }
    case WM_INITDIALOG: Notify(WM_INITDIALOG, m_pSoftDlg->GetID(), nullptr); break;
    case VZ_WM_MORELIST:
        if (VZSoftObj::GetWinApp()->HasAttachedView())
            Notify(SD_N_MORELIST, MoreListTarget(), reinterpret_cast<void*>(lParam));
        break;
    default: break;
    }
}

BOOL VZNotifier::Accept(UINT nCode, WORD nCtrlID, void* pData)
{
    // Filling or changing a window makes it send messages back. Refusing them while a notification
    // is handled keeps changes made by the program from counting as input; transfers post their
    // own notifications instead.
    if (m_bInNotify)
        return FALSE;
    if (nCtrlID == m_pSoftDlg->GetID()) {
        switch (nCode) {
        case PSN_KILLACTIVE: m_bActive = FALSE; return FALSE;
        case PSN_SETACTIVE:
            // After WM_INITDIALOG the page is already active, so the activation that follows does
            // not start a second init. Leaving the page clears the flag, and coming back fills the
            // controls again.
            if (m_bActive)
                return FALSE;
            m_bActive = TRUE;
            return TRUE;
        case WM_INITDIALOG: m_bActive = TRUE; return TRUE;
        default: return FALSE;
        }
    }
    VZSoftCtrl* pCtrl = m_pSoftDlg->GetCtrl(nCtrlID);
    if (!pCtrl)
        return FALSE;
    // Only WM_NOTIFY carries a header; with other codes the data may be a window handle and must
    // not be read as one.
    auto* pHeader = nCode == WM_NOTIFY ? static_cast<NMHDR*>(pData) : nullptr;
    if (VZSoftCtrl* pGroup = m_pSoftDlg->GetGroupCtrl(nCtrlID)) {
        const int nAnswer = pGroup->IsChangeCode(nCtrlID, nCode, pHeader);
        // The group's 0 or 1 is final. With 2 the sub-control is asked below.
        if (nAnswer == 0 || nAnswer == 1)
            return nAnswer;
    }
    return pCtrl->IsChangeCode(nCtrlID, nCode, pHeader) == 1;
}

void VZNotifier::MapCode(UINT nCode, VZNotification& rNotification, void* pData)
{
    const WORD nCtrlID = rNotification.GetCtrlID();
    if (nCtrlID == m_pSoftDlg->GetID()) {
        VZASSERT(nCode == PSN_SETACTIVE || nCode == WM_INITDIALOG);
        rNotification.SetCode(SD_N_INIT);
        return;
    }
    switch (nCode) {
    case BN_CLICKED: {
        HWND hwnd = m_pSoftDlg->GetCtrlHWND(nCtrlID);
        // Low style bits of 3 report the state after the click as checked or unchecked; low bits
        // of 0 fail both masks and become a plain click.
        if (m_pSoftDlg->WinCtrlHasStyle(hwnd, 0x3)) {
            const LRESULT nCheck = ::SendMessage(hwnd, BM_GETCHECK, 0, 0);
            rNotification.SetCode(nCheck == BST_CHECKED ? SD_N_CHECKED : SD_N_UNCHECKED);
        } else {
            VZASSERT(!m_pSoftDlg->WinCtrlHasStyle(hwnd, 0x6));
            rNotification.SetCode(SD_N_CLICK);
        }
        break;
    }
    // These are CBN_SELCHANGE and EN_CHANGE, so a new selection and an edited text end in the same
    // soft code.
    case 1:
    case 0x300: rNotification.SetCode(SD_N_CHANGED); break;
    case 0x100: rNotification.SetCode(SD_N_SETFOCUS); break;
    case 0x200: rNotification.SetCode(SD_N_KILLFOCUS); break;
    case WM_NOTIFY: {
        auto* pHeader = static_cast<NMHDR*>(pData);
        switch (pHeader->code) {
        case LVN_ITEMCHANGED:
            // Only a pure state change counts: LVIF_STATE alone gives SD_N_ITEMSTATE, while
            // LVIF_STATE combined with LVIF_TEXT gives 0.
            rNotification.SetCode(reinterpret_cast<NMLISTVIEW*>(pHeader)->uChanged == LVIF_STATE ? SD_N_ITEMSTATE : 0);
            break;
        // The header is valid only during the window message. Passing the pointer works because
        // Notify empties the queue before it returns.
        case LVN_GETDISPINFO: rNotification.SetCode(SD_N_GETDISPINFO, pHeader); break;
        case LVN_COLUMNCLICK: rNotification.SetCode(SD_N_COLUMNCLICK, pHeader); break;
        case NM_DBLCLK: rNotification.SetCode(SD_N_DBLCLICK); break;
        default: rNotification.SetCode(0); break;
        }
        break;
    }
    case SD_N_MORELIST: rNotification.SetCode(SD_N_MORELIST, pData); break;
    default: rNotification.SetCode(static_cast<WORD>(nCode)); break;
    }
}

int VZNotifier::Notify(UINT nCode, WORD nCtrlID, void* pData)
{
    if (!Accept(nCode, nCtrlID, pData))
        return 0;
    auto* n = VZSDO_NEW(0, new VZNotification(nCtrlID));
    // The soft code must be set before posting, since duplicates are recognised by comparing
    // notifications.
    MapCode(nCode, *n, pData);
    struct InNotify {
        BOOL& flag;
        explicit InNotify(BOOL& f) : flag(f) { flag = TRUE; }
        // The destructor clears the flag even when a handler leaves by an exception; otherwise all
        // later messages would be refused.
        ~InNotify() { flag = FALSE; }
    } inNotify(m_bInNotify);
    m_pSoftDlg->PostNotification(n);
    // Handling is complete when the window message returns, so after WM_INITDIALOG the controls
    // are already filled.
    m_pSoftDlg->ProcessNotifications();
    return 0;
}
