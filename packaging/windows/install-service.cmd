@echo off
rem Installs the Windows service that runs vistrelle.exe in this folder: it
rem starts with the machine, runs the add-on as NT AUTHORITY\LocalService,
rem starts it again 5 seconds after every end, and writes its lines with the
rem time to vistrelle.log here. One service per folder, named after it (the
rem name comes from "vistrelle-service.exe --service-name"). Run it as
rem administrator (right-click, "Run as administrator"); it checks
rem orvandel.tovek first and installs nothing while that has errors.
rem
rem Exit code: 0 installed and started, 1 refused because of the settings,
rem 2 not installed or not started (see what it printed).
setlocal
set "FOLDER=%~dp0"
set "FOLDER=%FOLDER:~0,-1%"
cd /d "%FOLDER%"

echo Checking orvandel.tovek in "%FOLDER%" ...
"%FOLDER%\vistrelle-check.exe" orvandel.tovek
if errorlevel 1 (
  echo.
  echo Not installed: orvandel.tovek has errors, or cannot be read. Mend it,
  echo check it again with check-settings.cmd, then run install-service.cmd again.
  pause
  exit /b 1
)
echo.

set "NAME="
for /f "delims=" %%N in ('""%FOLDER%\vistrelle-service.exe" --service-name"') do set "NAME=%%N"
if not defined NAME (
  echo Not installed: vistrelle-service.exe is missing or did not run in "%FOLDER%".
  pause
  exit /b 2
)
sc query "%NAME%" >nul 2>&1
if not errorlevel 1 (
  echo Not installed: a service named %NAME% exists already. If it is this
  echo folder's, it is installed: "sc query %NAME%" shows it. To install it
  echo again, run uninstall-service.cmd first.
  pause
  exit /b 2
)

sc create "%NAME%" binPath= "\"%FOLDER%\vistrelle-service.exe\"" start= auto obj= "NT AUTHORITY\LocalService" DisplayName= "Vistrelle (%FOLDER%)" >nul
if errorlevel 1 (
  sc create "%NAME%" binPath= "\"%FOLDER%\vistrelle-service.exe\"" start= auto obj= "NT AUTHORITY\LocalService" DisplayName= "Vistrelle (%FOLDER%)"
  echo Not installed: the service manager refused the service. Run
  echo install-service.cmd as administrator: right-click it, "Run as administrator".
  pause
  exit /b 2
)
echo Registered the service %NAME%: starts at boot, as NT AUTHORITY\LocalService.
sc description "%NAME%" "Start light, chat commands and welcome panel for the server of %FOLDER%: runs vistrelle.exe there and starts it again 5 s after it ends; its lines are in vistrelle.log there." >nul
if errorlevel 1 goto undo
echo Set its description.
rem When the wrapper itself fails, the service manager starts it again: after
rem 5 s, 5 s, then 60 s, counting afresh after a day without a failure.
sc failure "%NAME%" reset= 86400 actions= restart/5000/restart/5000/restart/60000 >nul
if errorlevel 1 goto undo
echo Set its recovery: restart after 5 s, 5 s, then 60 s, if the service itself fails.
rem The account reads the settings and writes vistrelle.log and the old logs.
icacls "%FOLDER%" /grant "*S-1-5-19:(OI)(CI)M" >nul
if errorlevel 1 goto undo
echo Let NT AUTHORITY\LocalService read and change the files of this folder.

sc start "%NAME%" >nul
if errorlevel 1 (
  echo.
  echo Installed, but it did not start: "sc query %NAME%" and the Windows event
  echo log say why. Start it with "sc start %NAME%" once mended.
  pause
  exit /b 2
)
echo Started it.
echo.
echo Installed: the service %NAME% runs vistrelle.exe in "%FOLDER%".
echo   its lines:  "%FOLDER%\vistrelle.log"
echo   stop/start: sc stop %NAME%  /  sc start %NAME%  (or services.msc)
echo   remove:     uninstall-service.cmd
pause
exit /b 0

:undo
echo Not installed: setting up the service failed (see above); it is removed again.
sc delete "%NAME%" >nul
pause
exit /b 2
