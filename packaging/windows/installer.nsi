; The Windows installer, for the current user or for everyone.
;
; For the current user (the default): no administrator, into the user's
; programs folder, the Start-menu shortcut and the uninstall entry the
; user's own. For everyone: into Program Files, the shortcut in everyone's
; Start menu, the uninstall entry under HKLM; it asks for an administrator
; once, when that mode is chosen. The installer itself runs as the user who
; started it (RequestExecutionLevel user), so the default never asks for
; elevation; choosing everyone starts it again elevated (the "runas" verb),
; waits for that copy and ends with its exit code.
;
;
; /D=FOLDER, last and unquoted as NSIS takes it, installs into FOLDER in
; either mode (the folder page shows it). It must be a full path whose
; folder this run can write, with no file in the way; else the install is
; refused. An upgrade goes where the installed version is: a /D= naming
; another folder is refused there.
;
; Silently: /S installs for the current user, /S /AllUsers for everyone,
; /S /CurrentUser for the current user; run as the system account (as
; deployment tools run it) /S installs for everyone, since that account has
; no user of its own to install for. Exit code 0 when installed, 2 when
; refused (a newer version installed, a file in use, no administrator, a
; folder that cannot be used), with nothing changed.
;
; An older version in the same place is replaced in place and its uninstall
; entry updated; a newer one is never replaced by an older. A file that
; cannot be replaced or removed (the program or ondavel-render running, by
; this user or another) stops the install or uninstall before anything is
; changed: the user is asked to close it and try again.
;
; The uninstaller removes what was installed and keeps whatever else the
; folder holds; the uninstall entry goes with the program's files. An entry
; whose uninstaller is gone (as older uninstallers left one beside a file of
; the user's) counts as nothing installed.
;
; makensis -DVERSION=1.2.3 -DVERSION4=1.2.3.0 -DPROGRAMS=DIR -DICON=FILE.ico
;          -DOUTFILE=FILE installer.nsi
; PROGRAMS holds ondavel.exe, ondavel-render.exe, LICENSE.txt and README.txt.

Unicode true
Target amd64-unicode
ManifestDPIAware true
ManifestSupportedOS all
SetCompressor /SOLID lzma
; The installed files get the time of installation: none is stored, so the
; installer is the same bytes on every build.
SetDateSave off

!define APP_ID "org.ondavel.Ondavel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define REFUSED 2  ; the exit code of an install or uninstall refused

; MultiUser.nsh's modes: where each installs and which registry and Start
; menu it uses. The execution level stays the user's; elevation is asked for
; only when everyone is chosen (below).
!define MULTIUSER_EXECUTIONLEVEL Standard
!define MULTIUSER_MUI
!define MULTIUSER_NOUNINSTALL  ; the uninstaller finds its mode itself (un.onInit)
!define MULTIUSER_INSTALLMODE_INSTDIR "Ondavel"
!define MULTIUSER_USE_PROGRAMFILES64
; Where an installation already is, SetMode decides (MultiUser.nsh would
; take an entry whose uninstaller is gone as one).
; The mode page's texts, in every language below.
!define MULTIUSER_INSTALLMODEPAGE
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include nsDialogs.nsh

Name "Ondavel ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "Ondavel ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=0 "ProductName" "Ondavel"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Ondavel ${VERSION} Setup"
VIAddVersionKey /LANG=0 "CompanyName" "The ondavel authors"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 The ondavel authors; MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunProgram

Var Mode          ; AllUsers or CurrentUser: the mode this run installs in
Var Elevated      ; 1 when started elevated by a run that chose everyone
Var AskedDir      ; the folder /D= gave, or ""
Var InstalledDir  ; the folder of the mode's installation, or "" (SetMode)
Var OnFolderPage  ; 1 while the folder page's choice is checked
Var ModePage.AllUsers
Var ModePage.CurrentUser

!define /ifndef BCM_SETSHIELD 0x160C

!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipWhenElevated
!insertmacro MUI_PAGE_WELCOME
Page custom ModePage ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the system's language where it knows it, else English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "Italian"
!insertmacro MUI_LANGUAGE "Portuguese"
!insertmacro MUI_LANGUAGE "PortugueseBR"
!insertmacro MUI_LANGUAGE "Dutch"
!insertmacro MUI_LANGUAGE "Polish"
!include /CHARSET=UTF8 "${__FILEDIR__}\installer-texts.nsh"

; --- Which mode, and asking for an administrator ---------------------------

; $0: 1 when this process runs as the system account (LocalSystem).
!macro IS_SYSTEM_ACCOUNT
  StrCpy $0 0
  System::Call 'kernel32::GetCurrentProcess()p.r1'
  System::Call 'advapi32::OpenProcessToken(p r1, i 8, *p .r2)i.r3'  ; TOKEN_QUERY
  ${If} $3 <> 0
    System::Alloc 256
    Pop $4
    System::Call 'advapi32::GetTokenInformation(p r2, i 1, p r4, i 256, *i .r5)i.r3'  ; TokenUser
    ${If} $3 <> 0
      System::Call '*$4(p .r5)'  ; TOKEN_USER.User.Sid
      System::Call 'advapi32::IsWellKnownSid(p r5, i 22)i.r0'  ; WinLocalSystemSid
      ${If} $0 <> 0
        StrCpy $0 1
      ${EndIf}
    ${EndIf}
    System::Free $4
    System::Call 'kernel32::CloseHandle(p r2)'
  ${EndIf}
!macroend

; This program again, elevated, with parameters $0; waits for it. $0 is then
; its exit code, or "" where it could not be started (no administrator
; given).
!macro RUN_ELEVATED
  ; SHELLEXECUTEINFOW, 112 bytes on x64: fMask SEE_MASK_NOCLOSEPROCESS,
  ; nShow SW_SHOWNORMAL; hProcess is the last member.
  System::Call '*(i 112, i 0x40, p $HWNDPARENT, w "runas", w "$EXEPATH", w "$0", p 0, i 1, i 0, p 0, p 0, p 0, p 0, i 0, i 0, p 0, p 0)p.r1'
  System::Call 'shell32::ShellExecuteExW(p r1)i.r2'
  StrCpy $0 ""
  ${If} $2 <> 0
    System::Call '*$1(i, i, p, p, p, p, p, i, i, p, p, p, p, i, i, p, p .r3)'
    System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
    System::Call 'kernel32::GetExitCodeProcess(p r3, *i .r0)'
    System::Call 'kernel32::CloseHandle(p r3)'
  ${EndIf}
  System::Free $1
!macroend

; $0: the folder of the installation whose entry is under $0 (HKLM or
; HKCU), or "" where there is none or its uninstaller is gone.
!macro INSTALLED_AT
  ${If} $0 == HKLM
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${Else}
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $0 != ""
  ${AndIfNot} ${FileExists} "$0\uninstall.exe"
    StrCpy $0 ""
  ${EndIf}
!macroend

; The mode ($0: AllUsers or CurrentUser) and its folder: the installed
; version's where there is one, else /D='s, else the mode's own. MultiUser's
; functions set the shell folders and reset $INSTDIR to the mode's default
; (only with an administrator, for everyone).
Function SetMode
  StrCpy $Mode $0
  ${If} $Mode == AllUsers
    Call MultiUser.InstallMode.AllUsers
    StrCpy $INSTDIR "$PROGRAMFILES64\${MULTIUSER_INSTALLMODE_INSTDIR}"
    StrCpy $0 HKLM
  ${Else}
    Call MultiUser.InstallMode.CurrentUser
    StrCpy $0 HKCU
  ${EndIf}
  !insertmacro INSTALLED_AT
  StrCpy $InstalledDir $0
  ${If} $AskedDir != ""
    StrCpy $INSTDIR $AskedDir  ; refused by CheckInstallation if not $InstalledDir
  ${ElseIf} $InstalledDir != ""
    StrCpy $INSTDIR $InstalledDir
  ${EndIf}
FunctionEnd

; Everyone chosen without an administrator: the elevated copy does the
; install, this one ends with its exit code. Returns when the elevation was
; refused.
Function InstallElevated
  ${GetParameters} $0
  StrCpy $0 "/AllUsers /Elevated $0"
  ; NSIS took /D= off the command line: the folder is handed on, last.
  ${If} $AskedDir != ""
    StrCpy $0 "$0 /D=$AskedDir"
  ${EndIf}
  HideWindow
  !insertmacro RUN_ELEVATED
  ${If} $0 != ""
    SetErrorLevel $0
    Quit
  ${EndIf}
  BringToFront
FunctionEnd

; $AskedDir: the folder of /D=, as NSIS made it (a full path) before
; anything else set $INSTDIR. A /D= that NSIS found no folder in (a relative
; path, a drive's root, a file in the way) leaves $INSTDIR empty; it is
; refused here, not replaced by the default.
Function ReadAskedDir
  StrCpy $AskedDir $INSTDIR
  ${If} $AskedDir != ""
    Return
  ${EndIf}
  ; NSIS took the first " /D=" off its copy of the command line; the
  ; process's own still has it. It is looked for as NSIS does: after the
  ; program's own name (quoted, or up to the first space), and outside
  ; quotes, where a quoted argument or the program's folder may hold the
  ; same letters.
  System::Call 'kernel32::GetCommandLineW()w.r0'
  StrLen $1 $0
  StrCpy $4 0  ; 1 inside quotes
  StrCpy $5 0  ; where the program's name ends
  StrCpy $3 $0 1
  ${If} $3 == '"'
    ${ForEach} $5 1 $1 + 1
      StrCpy $3 $0 1 $5
      ${IfThen} $3 == '"' ${|} ${Break} ${|}
    ${Next}
    IntOp $5 $5 + 1
  ${EndIf}
  ${ForEach} $2 $5 $1 + 1
    StrCpy $3 $0 1 $2
    ${If} $3 == '"'
      IntOp $4 1 - $4
      ${Continue}
    ${EndIf}
    ${IfThen} $4 == 1 ${|} ${Continue} ${|}
    StrCpy $3 $0 4 $2
    ${If} $3 S== " /D="
      IntOp $2 $2 + 4
      StrCpy $0 $0 "" $2  ; the folder asked for, for the message
      StrCpy $1 $0 2 1
      StrCpy $2 $0 2
      ${If} $1 == ":\"
      ${OrIf} $2 == "\\"
        MessageBox MB_OK|MB_ICONSTOP "$(DirUnusable)" /SD IDOK
      ${Else}
        MessageBox MB_OK|MB_ICONSTOP "$(DirNotFull)" /SD IDOK
      ${EndIf}
      SetErrorLevel ${REFUSED}
      Quit
    ${EndIf}
  ${Next}
FunctionEnd

Function .onInit
  Call ReadAskedDir
  !insertmacro MULTIUSER_INIT
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/Elevated" $R1
  ${IfNot} ${Errors}
    StrCpy $Elevated 1
  ${EndIf}
  ; The mode: the switch, else the system account's (everyone), else the
  ; current user's; an interactive run is offered the mode of an
  ; installation already there.
  StrCpy $0 CurrentUser
  !insertmacro IS_SYSTEM_ACCOUNT
  ${If} $0 = 1
    StrCpy $0 AllUsers
  ${Else}
    StrCpy $0 HKCU
    !insertmacro INSTALLED_AT
    StrCpy $1 $0
    StrCpy $0 HKLM
    !insertmacro INSTALLED_AT
    StrCpy $2 $0
    StrCpy $0 CurrentUser
    ${If} $1 == ""
    ${AndIf} $2 != ""
    ${AndIfNot} ${Silent}
      StrCpy $0 AllUsers
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $0 AllUsers
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    StrCpy $0 CurrentUser
  ${EndIf}
  Call SetMode
  ${If} ${Silent}
    ${If} $Mode == AllUsers
    ${AndIf} $MultiUser.Privileges != Admin
    ${AndIf} $MultiUser.Privileges != Power
      Call InstallElevated
      SetErrorLevel ${REFUSED}
      Quit
    ${EndIf}
    Call CheckInstallation
  ${EndIf}
FunctionEnd

Function SkipWhenElevated
  ${If} $Elevated == 1
    Abort
  ${EndIf}
FunctionEnd

; MultiUser.nsh's page, as other installers show it, with the shield on Next
; while everyone is chosen and this run has no administrator.
Function ModePage
  ${If} $Elevated == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "$(MULTIUSER_TEXT_INSTALLMODE_TITLE)" "$(MULTIUSER_TEXT_INSTALLMODE_SUBTITLE)"
  nsDialogs::Create 1018
  Pop $1
  ${NSD_CreateLabel} 0 2u 100% 42u "$(MULTIUSER_INNERTEXT_INSTALLMODE_TOP)"
  Pop $1
  ${NSD_CreateRadioButton} 15u 50u -15u 10u "$(MULTIUSER_INNERTEXT_INSTALLMODE_CURRENTUSER)"
  Pop $ModePage.CurrentUser
  ${NSD_CreateRadioButton} 15u 70u -15u 10u "$(MULTIUSER_INNERTEXT_INSTALLMODE_ALLUSERS)"
  Pop $ModePage.AllUsers
  ${NSD_OnClick} $ModePage.CurrentUser ModePageShield
  ${NSD_OnClick} $ModePage.AllUsers ModePageShield
  ${If} $Mode == AllUsers
    ${NSD_Check} $ModePage.AllUsers
  ${Else}
    ${NSD_Check} $ModePage.CurrentUser
  ${EndIf}
  Call ModePageShield
  nsDialogs::Show
FunctionEnd

Function ModePageShield
  Pop $1  ; the control clicked, when called as a handler
  GetDlgItem $1 $HWNDPARENT 1
  ${NSD_GetState} $ModePage.AllUsers $2
  StrCpy $3 0
  ${If} $2 == ${BST_CHECKED}
  ${AndIf} $MultiUser.Privileges != Admin
  ${AndIf} $MultiUser.Privileges != Power
    StrCpy $3 1
  ${EndIf}
  SendMessage $1 ${BCM_SETSHIELD} 0 $3
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModePage.AllUsers $2
  ${If} $2 == ${BST_CHECKED}
    StrCpy $0 AllUsers
  ${Else}
    StrCpy $0 CurrentUser
  ${EndIf}
  Call SetMode
  ${If} $Mode == AllUsers
  ${AndIf} $MultiUser.Privileges != Admin
  ${AndIf} $MultiUser.Privileges != Power
    Call InstallElevated
    Abort  ; no administrator: the choice stays open
  ${EndIf}
FunctionEnd

; --- Nothing half done ------------------------------------------------------

; $0: the first of the files at $INSTDIR that cannot be replaced (opened for
; writing: a running program's cannot), or "".
!macro FIND_FILE_IN_USE
  StrCpy $0 ""
  ${ForEach} $1 0 4 + 1
    ${Select} $1
      ${Case} 0
        StrCpy $2 "ondavel.exe"
      ${Case} 1
        StrCpy $2 "ondavel-render.exe"
      ${Case} 2
        StrCpy $2 "LICENSE.txt"
      ${Case} 3
        StrCpy $2 "README.txt"
      ${Case} 4
        StrCpy $2 "uninstall.exe"
    ${EndSelect}
    ${If} $0 == ""
    ${AndIf} ${FileExists} "$INSTDIR\$2"
    ${AndIf} "$EXEPATH" != "$INSTDIR\$2"
      ClearErrors
      FileOpen $3 "$INSTDIR\$2" a
      ${If} ${Errors}
        StrCpy $0 $2
      ${Else}
        FileClose $3
      ${EndIf}
    ${EndIf}
  ${Next}
!macroend

; $0: "" when a file can be made in the folder $INSTDIR (or, where it is
; not there yet, in the nearest folder above it that is), else that folder.
; The probe file is removed at once.
!macro FIND_FOLDER_UNWRITABLE
  StrCpy $0 $INSTDIR
  ${DoUntil} ${FileExists} "$0\*.*"
    StrCpy $1 $0
    ${GetParent} $1 $0
    ${If} $0 == ""
    ${OrIf} $0 == $1
      StrCpy $0 $1  ; not even the drive is there
      ${Break}
    ${EndIf}
  ${Loop}
  ; A new file of a name no file has: made if the folder can be written.
  ; (Wine returns the name even where it could not make the file.)
  System::Call 'kernel32::GetTempFileNameW(w r0, w "ond", i 0, w .r1)i.r2'
  ${If} $2 <> 0
  ${AndIf} ${FileExists} $1
    Delete $1
    StrCpy $0 ""
  ${EndIf}
!macroend

; Refuses (exit code 2, nothing changed) to replace a newer version, to put
; an upgrade anywhere but where the installed version is, and to write where
; it cannot; asks for every file to be free before anything is written. On
; the folder page, a folder refused leaves the page open.
Function CheckInstallation
  ${If} $InstalledDir != ""
  ${AndIf} $INSTDIR != $InstalledDir
    MessageBox MB_OK|MB_ICONSTOP "$(InstalledElsewhere)" /SD IDOK
    Call RefuseFolder
  ${EndIf}
  !insertmacro FIND_FOLDER_UNWRITABLE
  ${If} $0 != ""
    MessageBox MB_OK|MB_ICONSTOP "$(DirNotWritable)" /SD IDOK
    Call RefuseFolder
  ${EndIf}
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $1 != ""
  ${AndIf} $InstalledDir != ""
    ${VersionCompare} $1 "${VERSION}" $2
    ${If} $2 = 1
      MessageBox MB_OK|MB_ICONSTOP "$(NewerInstalled)" /SD IDOK
      SetErrorLevel ${REFUSED}
      Quit
    ${EndIf}
  ${EndIf}
  ${Do}
    !insertmacro FIND_FILE_IN_USE
    ${If} $0 == ""
      Return
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(FileInUse)" /SD IDCANCEL IDRETRY`
      SetErrorLevel ${REFUSED}
      Quit
    ${EndIf}
  ${Loop}
FunctionEnd

; A folder refused: on the folder page the user may choose another; else
; the install ends, nothing changed.
Function RefuseFolder
  ${If} $OnFolderPage == 1
    Abort
  ${EndIf}
  SetErrorLevel ${REFUSED}
  Quit
FunctionEnd

Function FolderPageLeave
  StrCpy $OnFolderPage 1
  Call CheckInstallation
  StrCpy $OnFolderPage 0
FunctionEnd

; --- Installing -------------------------------------------------------------

Section "Ondavel" SecProgram
  SectionIn RO
  ; Once more, right before writing: the program may have been started
  ; while the pages were shown.
  Call CheckInstallation
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\ondavel.exe"
  File "${PROGRAMS}\ondavel-render.exe"
  File "${PROGRAMS}\LICENSE.txt"
  File "${PROGRAMS}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Ondavel.lnk" "$INSTDIR\ondavel.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Ondavel"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The ondavel authors"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ondavel.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; Run where it is (_?=), so that its exit code reaches whoever started it;
  ; it then removes itself once it has ended.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "$(DesktopShortcut)" SecDesktop
  CreateShortCut "$DESKTOP\Ondavel.lnk" "$INSTDIR\ondavel.exe"
SectionEnd

; The program as the signed-in user: installed for everyone, this run may
; be an administrator's, so it is started through the desktop's own shell
; (explorer.exe hands it to the running one, the signed-in user's).
Function RunProgram
  ${If} $Mode == AllUsers
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\ondavel.exe"'
  ${Else}
    Exec '"$INSTDIR\ondavel.exe"'
  ${EndIf}
FunctionEnd

; --- Uninstalling -----------------------------------------------------------

Function un.onInit
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/Cleanup=" $R1
  ${IfNot} ${Errors}
    Call un.Cleanup
    Quit
  ${EndIf}
  UserInfo::GetAccountType
  Pop $MultiUser.Privileges
  ; The mode is the installation's: everyone's if HKLM's entry is this
  ; folder's.
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 == $INSTDIR
    StrCpy $Mode AllUsers
    ${If} $MultiUser.Privileges != Admin
    ${AndIf} $MultiUser.Privileges != Power
      ${GetParameters} $0
      !insertmacro RUN_ELEVATED
      ${If} $0 == ""
        StrCpy $0 ${REFUSED}
      ${EndIf}
      SetErrorLevel $0
      Quit
    ${EndIf}
    SetShellVarContext all
  ${Else}
    StrCpy $Mode CurrentUser
    SetShellVarContext current
  ${EndIf}
  ${Do}
    !insertmacro FIND_FILE_IN_USE
    ${If} $0 == ""
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(FileInUse)" /SD IDCANCEL IDRETRY`
      SetErrorLevel ${REFUSED}
      Quit
    ${EndIf}
  ${Loop}
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Ondavel.lnk"
  Delete "$DESKTOP\Ondavel.lnk"
  Delete "$INSTDIR\ondavel.exe"
  Delete "$INSTDIR\ondavel-render.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  SetOutPath "$TEMP"  ; not in the folder being removed
  ${If} ${FileExists} "$INSTDIR\ondavel.exe"
  ${OrIf} ${FileExists} "$INSTDIR\ondavel-render.exe"
    ; Started again since the check: the entry stays with the files.
    SetErrorLevel ${REFUSED}
    Return
  ${EndIf}
  ${If} $Mode == AllUsers
    StrCpy $0 HKLM
  ${Else}
    StrCpy $0 HKCU
  ${EndIf}
  ${If} "$EXEPATH" != "$INSTDIR\uninstall.exe"
    StrCpy $R1 $0
    Call un.Cleanup
  ${Else}
    ; Run where it is installed (_?=), this program cannot remove itself:
    ; a copy of it does, once this one has ended (the uninstaller, started
    ; without _?=, runs from a copy in the temporary folder).
    Exec '"$INSTDIR\uninstall.exe" /S /Cleanup=$0'
  ${EndIf}
SectionEnd

; The uninstaller, then the entry ($R1: HKLM or HKCU) and the folder, once
; nothing runs the uninstaller any more (up to 30 s). The program's files
; are gone by now: the entry goes with the uninstaller, whatever else the
; folder holds (the user's own files stay, and the folder with them). An
; uninstaller that cannot be removed keeps the entry, which still works.
Function un.Cleanup
  ${If} $R1 == HKLM
    SetShellVarContext all
  ${EndIf}
  ${ForEach} $1 1 300 + 1
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    Return
  ${EndIf}
  ${If} $R1 == HKLM
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ${Else}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
  SetOutPath "$TEMP"
  RMDir "$INSTDIR"  ; only where it is empty
FunctionEnd
