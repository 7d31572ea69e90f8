; The Windows installer: for the current user, without an administrator
; (school machines rarely give one). Installs into the user's programs
; folder, adds a Start-menu shortcut and an uninstaller registered for the
; user. /S installs and uninstalls silently.
;
; makensis -DVERSION=1.2.3 -DVERSION4=1.2.3.0 -DPROGRAMS=DIR -DICON=FILE.ico
;          -DOUTFILE=FILE installer.nsi
; PROGRAMS holds ondavel.exe, ondavel-render.exe, LICENSE.txt and README.txt.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
; The installed files get the time of installation: none is stored, so the
; installer is the same bytes on every build.
SetDateSave off

!define APP_ID "org.ondavel.Ondavel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"

Name "Ondavel ${VERSION}"
Caption "Ondavel ${VERSION} Setup"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Ondavel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIAddVersionKey "ProductName" "Ondavel"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Ondavel ${VERSION} Setup"
VIAddVersionKey "CompanyName" "The ondavel authors"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The ondavel authors; MIT licence"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Ondavel"
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\ondavel.exe"
  File "${PROGRAMS}\ondavel-render.exe"
  File "${PROGRAMS}\LICENSE.txt"
  File "${PROGRAMS}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Ondavel.lnk" "$INSTDIR\ondavel.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Ondavel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The ondavel authors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ondavel.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Ondavel.lnk"
  Delete "$INSTDIR\ondavel.exe"
  Delete "$INSTDIR\ondavel-render.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
