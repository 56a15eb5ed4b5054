@echo off
rem Keeps the add-on running beside one server. The add-on never reconnects by
rem itself: it ends whenever the link to the simulator fails, so start it again
rem after a short pause. Give the folder that holds the server's
rem orvandel.tovek, or leave it out to use the folder of this file:
rem
rem   run-vistrelle.cmd C:\servers\myserver
setlocal
set "PROGRAM=%~dp0vistrelle.exe"
set "FOLDER=%~1"
if "%FOLDER%"=="" set "FOLDER=%~dp0"
cd /d "%FOLDER%"
if errorlevel 1 exit /b 2
:again
"%PROGRAM%"
echo *Vistrelle ended with status %ERRORLEVEL%; starting it again in 5 seconds
rem timeout is missing on some systems; ping of the own machine waits too.
timeout /t 5 /nobreak >nul 2>nul
if errorlevel 1 ping -n 6 127.0.0.1 >nul
goto again
