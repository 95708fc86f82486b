; The Windows installer: installs Zorvend for the current user, with no
; administrator rights, into %LOCALAPPDATA%\Programs\Zorvend; adds a Start
; menu entry and, if the user keeps it, a sign-in start (a shortcut in the
; Startup folder). Both shortcuts start Zorvend in the user's Pictures
; folder, where its screenshots then go. The uninstaller takes away what the
; installer added and leaves the screenshots.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=1.0.0 -DFILES=<staged files>
;          -DICON=<zorvend.ico> -DOUTFILE=<setup.exe> zorvend.nsi

Unicode true
; A 64-bit installer for the 64-bit program: it runs on every Windows that runs
; zorvend.exe, and on Wine without its 32-bit half.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!define PRODUCT "Зорвенд"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorvend"
; The window class of a running Zorvend's application window; a close
; request to it ends that copy.
!define RUNNING_CLASS "ZorvendApplication"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Zorvend"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "LegalCopyright" ""

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartZorvend

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; English unless Windows speaks Russian.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString ProgramSection ${LANG_ENGLISH} "${PRODUCT}"
LangString ProgramSection ${LANG_RUSSIAN} "${PRODUCT}"
LangString SignInSection ${LANG_ENGLISH} "Start Zorvend when I sign in"
LangString SignInSection ${LANG_RUSSIAN} "Запускать Зорвенд при входе в Windows"

; Asks every running copy to end (a close request to its application
; window) and waits for each to go, up to five seconds, so that its files
; can be replaced or removed.
!macro CLOSE_RUNNING_COPIES
  StrCpy $R1 0
  ${Do}
    FindWindow $R0 "${RUNNING_CLASS}"
    ${If} $R0 == 0
    ${OrIf} $R1 >= 50
      ${Break}
    ${EndIf}
    SendMessage $R0 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    Sleep 100
    IntOp $R1 $R1 + 1
  ${Loop}
!macroend

; Shortcuts start Zorvend in the user's Pictures folder: a shortcut's
; working directory is the output path when it is made.
!macro SHORTCUT PATH
  SetOutPath "$PICTURES"
  CreateShortcut "${PATH}" "$INSTDIR\zorvend.exe" "" "$INSTDIR\zorvend.exe" 0 SW_SHOWNORMAL "" "${PRODUCT}"
!macroend

Section "!$(ProgramSection)" ProgramSection
  SectionIn RO
  !insertmacro CLOSE_RUNNING_COPIES
  SetOutPath "$INSTDIR"
  File "${FILES}\zorvend.exe"
  File "${FILES}\README.txt"
  SetOutPath "$INSTDIR\licenses"
  File /r "${FILES}\licenses\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !insertmacro SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zorvend.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(SignInSection)" SignInSection
  !insertmacro SHORTCUT "$SMSTARTUP\${PRODUCT}.lnk"
SectionEnd

Function StartZorvend
  SetOutPath "$PICTURES"
  Exec '"$INSTDIR\zorvend.exe"'
FunctionEnd

Section "Uninstall"
  !insertmacro CLOSE_RUNNING_COPIES
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMSTARTUP\${PRODUCT}.lnk"
  Delete "$INSTDIR\zorvend.exe"
  Delete "$INSTDIR\README.txt"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
