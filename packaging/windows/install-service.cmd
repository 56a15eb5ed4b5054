@echo off
rem Installs the Windows service that runs vistrelle.exe in this folder: it
rem starts with the machine, runs the add-on as NT AUTHORITY\LocalService,
rem starts it again 5 seconds after every end (not after status 78), and
rem writes its lines with the time to vistrelle.log here. One service per
rem folder, named after it ("vistrelle-service.exe --service-name" prints the
rem name). Run it as administrator (right-click, "Run as administrator").
rem vistrelle-service.exe does the work: it makes orvandel.tovek from
rem orvandel.tovek.example when there is none, checks it first and installs
rem nothing while it has errors.
rem
rem Exit code: 0 installed and started, 1 refused because of the settings,
rem 2 not installed or not started (it printed why).
rem
rem The script names its folder only inside quotes and never parses it, so
rem that any folder name Windows allows works: spaces, ( ) & ! and letters
rem beyond ASCII.
setlocal
"%~dp0vistrelle-service.exe" install
set "STATUS=%ERRORLEVEL%"
echo.
pause
exit /b %STATUS%
